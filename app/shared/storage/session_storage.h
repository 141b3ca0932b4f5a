#pragma once

// The signed-in account between runs, over the one preferences store:
// - SessionStorage keeps the `Session` under the preference "session". The session token is a
//   secret: it lives in the credential store under "session_token:" + the session id, and the
//   preference holds only the other members. A token that an older version left in the plain
//   preference is moved into the credential store once, by prepare().
// - UserStorage keeps the signed-in user's id under the preference "userId".
// Reads are synchronous and see every earlier write; writes complete once stored. Neither class
// keeps state of its own.

#include "core/time/clock.h"
#include "core/time/date_time.h"
#include "shared/models/session.h"
#include "shared/storage/credential_store.h"
#include "shared/storage/preferences_store.h"

#include <QFuture>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

class SessionStorage
{
public:
    static constexpr char kSessionKey[] = "session";

    SessionStorage(PreferencesStore &preferences, SecretStore &secrets, const Clock &clock);

    // Runs once at start-up before the first read: loads the stored session's token from the
    // credential store, or moves a token found in the plain preference there. Never throws;
    // failures are logged.
    QCoro::Task<void> prepare();

    // The stored session; nothing when none is stored or the stored value cannot be read.
    std::optional<Session> getSession() const;
    // True only while the stored session's expiry lies strictly after now.
    bool hasValidSession() const;
    // Stores the token in the credential store, then the record. Throws CredentialStoreError when
    // the token cannot be stored, and then leaves the earlier session as it was; throws
    // PreferencesError when the record cannot be written. Until the token is stored, reads give
    // the earlier session.
    QCoro::Task<void> saveSession(Session session);
    QCoro::Task<void> clearSession();
    // Moves the stored expiry to `expiry` when that is strictly later; true when it did.
    QCoro::Task<bool> renewExpiresAt(DateTime expiry);

    // The credential store's key of a session's token.
    static QString tokenKey(const QString &sessionId);

private:
    PreferencesStore &m_preferences;
    SecretStore &m_secrets;
    const Clock &m_clock;
};

class UserStorage
{
public:
    static constexpr char kUserIdKey[] = "userId";

    explicit UserStorage(PreferencesStore &preferences)
        : m_preferences(preferences)
    {}

    // The stored id; nothing when absent or stored as anything but text.
    std::optional<QString> getUserId() const;
    QFuture<void> saveUserId(const QString &userId);
    QFuture<void> clearUserId();

private:
    PreferencesStore &m_preferences;
};

} // namespace velmo
