#pragma once

// The account features' object-storage credentials, answered by the token manager: its default
// purpose's token, in the bucket the settings name; the storage clients they and the imports
// upload with.

#include "core/services/object_storage.h"
#include "core/services/object_storage_uploader.h"
#include "core/services/oss_service.h"

namespace velmo {

class StsTokenManager;

// Clients of the storage client factory for the account's credentials.
ObjectStorageClientFactory ossObjectStorageClients(OssClientFactory &factory);

// Puts files under the default purpose's prefix: credentials, a client for them, the full key,
// one put.
class StsObjectStorageUploader final : public ObjectStorageUploader
{
public:
    StsObjectStorageUploader(StsTokenManager &tokens, OssClientFactory &clients);
    QCoro::Task<QString> uploadFile(QString relativeKey, QString filePath) override;

private:
    StsTokenManager &m_tokens;
    OssClientFactory &m_clients;
};

class StsTokenCredentials final : public ObjectStorageCredentials
{
public:
    StsTokenCredentials(StsTokenManager &tokens, OssSettings settings);

    QCoro::Task<StsCredentials> ensureValid() override;
    void reset() override;

private:
    StsTokenManager &m_tokens;
    OssSettings m_settings;
};

} // namespace velmo
