// The system's credential store for real: a private D-Bus session with gnome-keyring-daemon
// unlocked by a throwaway password.

#include "shared/storage/credential_store.h"
#include "shared/storage/session_storage.h"

#include "storage_test_util.h"
#include "support/await_task.h"
#include "support/private_keyring.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <qcoro/qcorotask.h>

using namespace velmo;
using velmo::testing::awaitTask;

namespace {

// The credential library's bus connection ends its process when the bus it talks to goes away,
// which the private bus does at the end of the test. The test therefore runs in a child process
// of its own, so the binary that runs it goes on with its other tests and ends normally.
constexpr char kChildVariable[] = "VELMO_KEYCHAIN_TEST_CHILD";

void runKeychainChecks();

} // namespace

TEST(Keychain, SecretsAndTheSessionTokenLiveInTheSystemStore)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        runKeychainChecks();
        return;
    }
    const QString name = QStringLiteral("Keychain.SecretsAndTheSessionTokenLiveInTheSystemStore");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + name});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the keychain test did not end";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] ") + name)) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("[  FAILED  ]"))) << output.toStdString();
}

namespace {

void runKeychainChecks()
{
    velmo::testing::PrivateKeyring keyring;
    QString error;
    ASSERT_TRUE(keyring.start(&error)) << error.toStdString();
    // This process talks to the private bus only; the test runs in a process of its own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");

    KeychainCredentialStore store(QStringLiteral("VelmorakintoTest-") +
                                  QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString key = QStringLiteral("probe");
    EXPECT_EQ(awaitTask(store.read(key)), std::nullopt);
    awaitTask(store.write(key, QStringLiteral("first")));
    awaitTask(store.write(key, QStringLiteral("second")));
    EXPECT_EQ(awaitTask(store.read(key)), QStringLiteral("second"));
    awaitTask(store.remove(key));
    EXPECT_EQ(awaitTask(store.read(key)), std::nullopt);
    EXPECT_NO_THROW(awaitTask(store.remove(key)));

    // A session saved in one run is whole in the next, and its token is not in the file.
    SystemClock clock;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("preferences.json"));
    const Session session{QStringLiteral("s-1"),
                          DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                          DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                          DateTime::parse(QStringLiteral("2030-01-01T08:00:00Z")),
                          QStringLiteral("u-1"),
                          QStringLiteral("real-token-7c1e")};
    {
        auto preferences = PreferencesStore::open(file);
        SecretStore secrets(store);
        awaitTask(SessionStorage(*preferences, secrets, clock).saveSession(session));
    }
    EXPECT_FALSE(velmo::testing::readBytes(file).contains("real-token-7c1e"));
    auto preferences = PreferencesStore::open(file);
    SecretStore secrets(store);
    SessionStorage storage(*preferences, secrets, clock);
    awaitTask(storage.prepare());
    EXPECT_EQ(storage.getSession(), session);
    awaitTask(storage.clearSession());
    EXPECT_EQ(awaitTask(store.read(SessionStorage::tokenKey(QStringLiteral("s-1")))), std::nullopt);
}

} // namespace
