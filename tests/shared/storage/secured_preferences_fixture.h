#pragma once

// A store kept in the preferences with its secrets in the credential store, in a temporary
// folder. restart() is a new run: the preferences, the secrets and the store over them as a fresh
// start finds them.
//
//     class SessionStorageTest : public SecuredPreferencesTest<SessionStorage>
//     {
//         std::unique_ptr<SessionStorage> open(PreferencesStore &p, SecretStore &s) override {...}
//     };

#include "shared/storage/credential_store.h"
#include "shared/storage/preferences_store.h"
#include "support/await_task.h"
#include "support/recording_credential_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace velmo::testing {

template<typename Storage>
class SecuredPreferencesTest : public ::testing::Test
{
protected:
    virtual std::unique_ptr<Storage> open(PreferencesStore &preferences, SecretStore &secrets) = 0;

    QString file() const { return QDir(m_dir.path()).filePath(QStringLiteral("preferences.json")); }

    void restart()
    {
        m_storage.reset();
        m_secrets.reset();
        m_preferences.reset();
        m_preferences = PreferencesStore::open(file());
        m_secrets = std::make_unique<SecretStore>(m_credentials);
        m_storage = open(*m_preferences, *m_secrets);
        awaitTask(m_storage->prepare());
    }

    void SetUp() override { restart(); }
    // Before the members of the fixture above this one (a clock the store uses) are gone.
    void TearDown() override { m_storage.reset(); }

    QTemporaryDir m_dir;
    RecordingCredentialStore m_credentials;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<Storage> m_storage;
};

} // namespace velmo::testing
