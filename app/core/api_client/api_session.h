#pragma once

// What the API client needs of the stored session: the token to send as the cookie `session`,
// read afresh for every request, and the renewal of the stored expiry from the answer header
// "x-session-expires-at". The session store implements it; the client never writes a session
// otherwise.

#include "core/time/date_time.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class ApiSessionSource
{
public:
    virtual ~ApiSessionSource() = default;
    // The token of the stored session while that session is valid (its expiry lies in the
    // future); nothing otherwise.
    virtual std::optional<QString> validSessionToken() = 0;
    // Moves the stored expiry to `expiresAt` when that is later; completes once written.
    virtual QCoro::Task<void> renewExpiresAt(DateTime expiresAt) = 0;
};

} // namespace velmo
