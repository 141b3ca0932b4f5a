#include "shared/storage/local_stores.h"

#include "core/logging/log.h"
#include "shared/storage/app_storage_dir.h"
#include "shared/storage/storage_log.h"

#include <stdexcept>

namespace velmo {

std::unique_ptr<LocalStores> LocalStores::open()
{
    const QString storageDir = resolveAppStorageDir();
    qCInfo(lcStorageStartup).noquote()
        << logEvent(QStringLiteral("storage_ready"), {{QStringLiteral("path"), storageDir}});
    std::unique_ptr<BoxStore> boxes = initBoxStoreResilient(storageDir);
    std::unique_ptr<PreferencesStore> preferences = openSharedPreferencesResilient();
    return std::make_unique<LocalStores>(storageDir, std::move(boxes), std::move(preferences),
                                         std::make_unique<KeychainCredentialStore>(), nullptr);
}

void LocalStores::openPersistedState(PersistedStateDiagnostics &diagnostics)
{
    if (m_persistedState)
        throw std::logic_error("the persisted-state store is open already");
    m_persistedState = diagnostics.build(m_storageDir);
}

PersistedStateStore &LocalStores::persistedState()
{
    if (!m_persistedState)
        throw std::logic_error("the persisted-state store is not open yet");
    return *m_persistedState;
}

LocalStores::LocalStores(QString storageDir, std::unique_ptr<BoxStore> boxes,
                         std::unique_ptr<PreferencesStore> preferences,
                         std::unique_ptr<CredentialStore> credentials,
                         std::unique_ptr<PersistedStateStore> persistedState)
    : m_storageDir(std::move(storageDir))
    , m_boxes(std::move(boxes))
    , m_preferences(std::move(preferences))
    , m_credentials(std::move(credentials))
    , m_secrets(std::make_unique<SecretStore>(*m_credentials))
    , m_persistedState(std::move(persistedState))
{}

LocalStores::~LocalStores()
{
    flush();
}

bool LocalStores::flush()
{
    bool ok = m_preferences->flush();
    ok = m_boxes->flush() && ok;
    if (m_persistedState)
        ok = m_persistedState->flush() && ok;
    if (!ok)
        qCWarning(lcStorage).noquote() << logEvent(QStringLiteral("flush_failed"));
    return ok;
}

} // namespace velmo
