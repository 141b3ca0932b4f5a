#pragma once

// The storage client behind the application's object-storage interfaces: the account's clients
// for a set of credentials, and the imports' uploader, which puts a file under the default
// purpose's prefix (credentials, a client for them, the full key, one put).

#include "core/services/object_storage.h"
#include "core/services/object_storage_uploader.h"
#include "core/services/oss_service.h"

namespace velmo {

class StsTokenManager;

// Clients of the factory for the account's credentials.
ObjectStorageClientFactory ossObjectStorageClients(OssClientFactory &factory);

class StsObjectStorageUploader final : public ObjectStorageUploader
{
public:
    StsObjectStorageUploader(StsTokenManager &tokens, OssClientFactory &clients);
    // Gives the object's full key.
    QCoro::Task<QString> uploadFile(QString relativeKey, QString filePath) override;

private:
    StsTokenManager &m_tokens;
    OssClientFactory &m_clients;
};

} // namespace velmo
