#pragma once

// The account features' object-storage credentials, answered by the token manager: its default
// purpose's token, in the bucket the settings name.

#include "core/services/object_storage.h"
#include "core/services/oss_service.h"

namespace velmo {

class StsTokenManager;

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
