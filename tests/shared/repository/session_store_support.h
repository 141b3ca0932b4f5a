#pragma once

// A session store in a temporary folder for repositories that look at the signed-in session.

#include "shared/storage/credential_store.h"
#include "shared/storage/preferences_store.h"
#include "shared/storage/session_storage.h"
#include "support/await_task.h"
#include "support/recording_credential_store.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace velmo::testing {

class TestSessionStore
{
public:
    explicit TestSessionStore(const Clock &clock)
        : m_preferences(
              PreferencesStore::open(QDir(m_dir.path()).filePath(QStringLiteral("prefs.json"))))
        , m_secrets(m_credentials)
        , m_storage(*m_preferences, m_secrets, clock)
    {
        awaitTask(m_storage.prepare());
    }

    SessionStorage &storage() { return m_storage; }

    // Stores a session with this token that expires at `expiresAt`.
    void signIn(const QString &token, const DateTime &expiresAt)
    {
        const DateTime created = DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z"));
        awaitTask(m_storage.saveSession(Session{QStringLiteral("s-") + token, created, created,
                                                expiresAt, QStringLiteral("u1"), token}));
    }
    void signOut() { awaitTask(m_storage.clearSession()); }

private:
    QTemporaryDir m_dir;
    RecordingCredentialStore m_credentials;
    std::unique_ptr<PreferencesStore> m_preferences;
    SecretStore m_secrets;
    SessionStorage m_storage;
};

} // namespace velmo::testing
