#include "sts_token_credentials.h"

#include "core/services/sts_token_manager.h"

namespace velmo {

StsTokenCredentials::StsTokenCredentials(StsTokenManager &tokens, OssSettings settings)
    : m_tokens(tokens)
    , m_settings(std::move(settings))
{}

QCoro::Task<StsCredentials> StsTokenCredentials::ensureValid()
{
    // Read before waiting: nothing of this object is touched once the fetch is under way.
    StsCredentials credentials;
    credentials.bucket = m_settings.bucket;
    credentials.region = m_settings.region;
    const StsToken token = co_await m_tokens.ensureValid();
    credentials.accessKeyId = token.accessKeyId;
    credentials.accessKeySecret = token.accessKeySecret;
    credentials.securityToken = token.securityToken;
    credentials.keyPrefix = token.prefix;
    credentials.endpoint = token.endpoint;
    co_return credentials;
}

void StsTokenCredentials::reset()
{
    m_tokens.reset();
}
} // namespace velmo
