#include "shared/storage/local_stores.h"

#include "storage_test_util.h"
#include "support/recording_credential_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace velmo;
using velmo::testing::readBytes;

// The host ends the process at once when the window is gone: the shutdown flush must leave every
// acknowledged change on disk without another turn of the event loop.
TEST(LocalStores, FlushWritesEverythingPendingOnTheCallingThread)
{
    QTemporaryDir dir;
    const QString storage = QDir(dir.path()).filePath(QStringLiteral("storage"));
    const QString preferencesFile =
        QDir(dir.path()).filePath(QStringLiteral("support/preferences.json"));
    LocalStores stores(storage, initBoxStoreResilient(storage, std::make_shared<TypeRegistry>()),
                       PreferencesStore::open(preferencesFile),
                       std::make_unique<velmo::testing::RecordingCredentialStore>(),
                       PersistedStateStore::open(storage));

    stores.preferences().setString(QStringLiteral("userId"), QStringLiteral("u-1"));
    stores.boxes()
        .openBox(QStringLiteral("learning_outbox_u-1"))
        .put(QStringLiteral("e1"), QStringLiteral("event"));
    stores.persistedState().write(QStringLiteral("AppConfigCubit"), R"({"privacyConsent":true})");
    ASSERT_TRUE(stores.flush());

    EXPECT_EQ(readBytes(preferencesFile), QByteArray(R"({"userId":"u-1"})"));
    // Copies of the box files as they are now hold the records.
    QTemporaryDir copy;
    for (const char *name : {"learning_outbox_u-1.box", "persisted_state.box"})
        ASSERT_TRUE(QFile::copy(QDir(storage).filePath(QLatin1String(name)),
                                QDir(copy.path()).filePath(QLatin1String(name))));
    BoxStore copied(copy.path(), std::make_shared<TypeRegistry>());
    EXPECT_EQ(
        copied.openBox(QStringLiteral("learning_outbox_u-1")).get<QString>(QStringLiteral("e1")),
        QStringLiteral("event"));
    EXPECT_EQ(copied.openBox(QStringLiteral("persisted_state"))
                  .get<QByteArray>(QStringLiteral("AppConfigCubit")),
              QByteArray(R"({"privacyConsent":true})"));
}
