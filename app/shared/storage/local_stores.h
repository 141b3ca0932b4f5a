#pragma once

// The local stores that start-up opens once and that live for the whole run: the storage folder,
// the box store with its record adapters, the preferences store, the credential-store secrets and,
// later in start-up, the persisted-state store.

#include "shared/storage/box_store.h"
#include "shared/storage/credential_store.h"
#include "shared/storage/persisted_state_diagnostics.h"
#include "shared/storage/persisted_state_store.h"
#include "shared/storage/preferences_store.h"

#include <QString>

#include <memory>

namespace velmo {

class LocalStores
{
public:
    // Opens the stores in start-up order over the system's folders: the storage folder, the box
    // store, the preferences store (set aside and recreated when corrupt). The persisted-state
    // store follows with openPersistedState. Throws what a step throws.
    static std::unique_ptr<LocalStores> open();

    // `persistedState` may be null: openPersistedState opens it later.
    LocalStores(QString storageDir, std::unique_ptr<BoxStore> boxes,
                std::unique_ptr<PreferencesStore> preferences,
                std::unique_ptr<CredentialStore> credentials,
                std::unique_ptr<PersistedStateStore> persistedState);
    ~LocalStores();

    const QString &storageDir() const { return m_storageDir; }
    BoxStore &boxes() { return *m_boxes; }
    PreferencesStore &preferences() { return *m_preferences; }
    SecretStore &secrets() { return *m_secrets; }
    // Opens the persisted-state store in the storage folder, measured by `diagnostics`. Throws
    // what opening throws, and std::logic_error when it is open already.
    void openPersistedState(PersistedStateDiagnostics &diagnostics);
    // Throws std::logic_error before the store is open.
    PersistedStateStore &persistedState();

    // Writes every acknowledged change of the preferences and of the open boxes now, on the
    // calling thread: run before the process is ended at once.
    bool flush();

private:
    QString m_storageDir;
    std::unique_ptr<BoxStore> m_boxes;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<CredentialStore> m_credentials;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<PersistedStateStore> m_persistedState;
};

} // namespace velmo
