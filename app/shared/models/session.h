#pragma once

// The signed-in session the server issues on sign-in. The user counts as signed in while
// `expiresAt` lies in the future; `sessionToken` is sent as the cookie "session" and is a secret:
// the text form masks it.

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>

namespace velmo {

struct Session
{
    QString id;
    DateTime createdAt;
    DateTime updatedAt;
    DateTime expiresAt;
    QString userId;
    QString sessionToken;

    bool operator==(const Session &) const = default;

    // Every member is required: a missing, null or non-text value throws json::TypeError, a date
    // that is not ISO 8601 json::FormatError.
    static Session fromJson(const json::Value &value);
    json::Object toJson() const;

    // A copy that differs only in `expiresAt`.
    Session withExpiresAt(const DateTime &expiry) const;

    // "Session(id: ..., ..., sessionToken: ***)": the token never appears.
    QString toString() const;
};

size_t qHash(const Session &record, size_t seed = 0) noexcept;

} // namespace velmo
