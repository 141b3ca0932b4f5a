#pragma once

// The stored session as the API client's session source: the token of the stored session while
// it is valid, and renewals of its expiry. `owner` keeps the stores the session storage reads
// alive for as long as the client holds this source.

#include "core/api_client/api_session.h"
#include "shared/storage/session_storage.h"

#include <memory>
#include <optional>

namespace velmo {

class SessionApiSource final : public ApiSessionSource
{
public:
    explicit SessionApiSource(SessionStorage storage, std::shared_ptr<const void> owner = {})
        : m_storage(std::move(storage))
        , m_owner(std::move(owner))
    {}

    std::optional<QString> validSessionToken() override;
    QCoro::Task<void> renewExpiresAt(DateTime expiresAt) override;
    // The account of the stored session while it is valid.
    std::optional<QString> validSessionUserId() const;

private:
    SessionStorage m_storage;
    std::shared_ptr<const void> m_owner;
};

} // namespace velmo
