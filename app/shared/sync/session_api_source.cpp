#include "shared/sync/session_api_source.h"

namespace velmo {

std::optional<QString> SessionApiSource::validSessionToken()
{
    if (!m_storage.hasValidSession())
        return std::nullopt;
    return m_storage.getSession()->sessionToken;
}

std::optional<QString> SessionApiSource::validSessionUserId() const
{
    if (!m_storage.hasValidSession())
        return std::nullopt;
    return m_storage.getSession()->userId;
}

QCoro::Task<void> SessionApiSource::renewExpiresAt(DateTime expiresAt)
{
    co_await m_storage.renewExpiresAt(expiresAt);
}

} // namespace velmo
