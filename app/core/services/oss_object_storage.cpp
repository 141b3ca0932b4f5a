#include "core/services/oss_object_storage.h"

#include "core/services/sts_token_manager.h"

namespace velmo {

ObjectStorageClientFactory ossObjectStorageClients(OssClientFactory &factory)
{
    return [&factory](const StsCredentials &credentials) -> std::unique_ptr<ObjectStorageClient> {
        StsToken token;
        token.accessKeyId = credentials.accessKeyId;
        token.accessKeySecret = credentials.accessKeySecret;
        token.securityToken = credentials.securityToken;
        token.prefix = credentials.keyPrefix;
        token.endpoint = credentials.endpoint;
        return factory.createOssClient(token);
    };
}

StsObjectStorageUploader::StsObjectStorageUploader(StsTokenManager &tokens,
                                                   OssClientFactory &clients)
    : m_tokens(tokens)
    , m_clients(clients)
{}

QCoro::Task<QString> StsObjectStorageUploader::uploadFile(QString relativeKey, QString filePath)
{
    // Both outlive the uploads: the root owns them.
    OssClientFactory &clients = m_clients;
    const StsToken token = co_await m_tokens.ensureValid();
    const std::unique_ptr<OssClient> client = clients.createOssClient(token);
    const QString key = StsTokenObjectKey::buildKey(token, relativeKey);
    co_await client->putObjectFromFile(key, filePath);
    co_return key;
}

} // namespace velmo
