// The real program end to end: the host velmorakinto with the application library, on an X
// server (the test runs under xvfb-run), against the demo server, with its stores in a temporary
// folder and its credentials in a Secret Service of the test's own. A signed-in user who finished
// on-boarding starts for the first time: the splash page asks for consent, the user agrees, and
// the Home tab shows inside the desktop shell; a double click on its title-bar strip maximises the
// window and turns the maximise button into the restore button. The test's driver plugin acts
// inside the program as the user and reports each step; the screenshot of the X server's screen is
// written beside the tests' binaries (test-artifacts/program_home.png).

#include "core/time/clock.h"
#include "features/app_config/app_config_cubit.h"
#include "shared/storage/local_stores.h"
#include "shared/storage/persisted_state_diagnostics.h"
#include "shared/storage/session_storage.h"
#include "support/await_task.h"
#include "support/demo_server.h"
#include "support/private_keyring.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace velmo {
namespace {

const QString kBinDir = QStringLiteral(VELMO_TEST_BIN_DIR);
const QString kDriverPluginDir = QStringLiteral(VELMO_DRIVER_PLUGIN_DIR);
// Safety nets only: every wait ends as soon as its condition holds.
constexpr int kFlowTimeoutMs = 180000;
constexpr int kExitTimeoutMs = 60000;

QString artifactPath(const QString &name)
{
    const QDir folder(kBinDir + QStringLiteral("/test-artifacts"));
    QDir().mkpath(folder.path());
    return folder.filePath(name);
}

// The user's folders of the program and of this test's own store access: the same temporary
// ones, so that what the test stores before the start is what the program finds.
void useFolders(const QTemporaryDir &folder, QProcessEnvironment *environment)
{
    const QDir root(folder.path());
    for (const char *name : {"home", "data", "config", "runtime", "Documents"})
        root.mkpath(QLatin1String(name));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::pair<const char *, const char *> folders[] = {{"HOME", "home"},
                                                             {"XDG_DATA_HOME", "data"},
                                                             {"XDG_CONFIG_HOME", "config"},
                                                             {"XDG_RUNTIME_DIR", "runtime"},
                                                             {"XDG_DOCUMENTS_DIR", "Documents"}};
    for (const auto &[variable, name] : folders) {
        const QString path = root.filePath(QLatin1String(name));
        qputenv(variable, path.toLocal8Bit());
        environment->insert(QLatin1String(variable), path);
    }
}

Session signedInSession()
{
    return Session{QStringLiteral("s-e2e"),
                   DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                   DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                   DateTime::parse(QStringLiteral("2099-01-01T08:00:00Z")),
                   QStringLiteral("u-e2e"),
                   QStringLiteral("token-e2e")};
}

QStringList reportLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    // Each line begins with the milliseconds since the driver loaded.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (blank > 0)
            lines.append(QString::fromUtf8(line.mid(blank + 1)));
    }
    return lines;
}

TEST(ProgramEndToEnd, AFirstStartAsksForConsentAndOpensTheSignedInUsersHomeTab)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server: run under xvfb-run";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    useFolders(folder, &environment);

    testing::PrivateKeyring keyring;
    QString keyringError;
    ASSERT_TRUE(keyring.start(&keyringError)) << keyringError.toStdString();
    // This process and the program talk to the private bus only (this binary holds this test
    // alone: the process keeps its first session bus), through its Secret Service.
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toLocal8Bit());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.busAddress());
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));

    // What an earlier run left: a valid session in the credential store and finished
    // on-boarding; no consent yet.
    SystemClock clock;
    {
        std::unique_ptr<LocalStores> stores = LocalStores::open();
        testing::awaitTask(SessionStorage(stores->preferences(), stores->secrets(), clock)
                               .saveSession(signedInSession()));
        PersistedStateDiagnostics diagnostics(PersistedStateDiagnostics::developerLogReporter(),
                                              clock);
        stores->openPersistedState(diagnostics);
        stores->persistedState().write(QStringLiteral("OnBoardingCubit"),
                                       QByteArrayLiteral(R"({"completed":true})"));
    }

    testing::DemoServer demo;
    const QString report = folder.filePath(QStringLiteral("driver-report.txt"));
    const QString screenshot = artifactPath(QStringLiteral("program_home.png"));
    QFile::remove(screenshot);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("VELMORAKINTO_API_URL"), demo.baseUrl().toString());
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), kDriverPluginDir);
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                       QStringLiteral("velmoprogramdriver"));
    environment.insert(QStringLiteral("VELMO_DRIVER_REPORT"), report);
    environment.insert(QStringLiteral("VELMO_DRIVER_SCREENSHOT"), screenshot);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(kBinDir + QStringLiteral("/velmorakinto"));
    ASSERT_TRUE(program.waitForStarted(kExitTimeoutMs)) << program.errorString().toStdString();

    // The driver closes the window once the Home tab showed; the program then ends by itself.
    const bool ended = testing::waitUntil(
        [&] {
            const QStringList lines = reportLines(report);
            return program.state() == QProcess::NotRunning ||
                   lines.contains(QStringLiteral("closing")) ||
                   (!lines.isEmpty() && lines.last().startsWith(QLatin1String("error")));
        },
        kFlowTimeoutMs);
    if (!ended || !program.waitForFinished(kExitTimeoutMs)) {
        program.kill();
        program.waitForFinished(kExitTimeoutMs);
    }
    const QStringList lines = reportLines(report);
    const std::string shown = lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(ended) << shown;

    EXPECT_TRUE(lines.contains(QStringLiteral("driver loaded"))) << shown;
    EXPECT_TRUE(lines.contains(QStringLiteral("splash shown"))) << shown;
    EXPECT_TRUE(lines.contains(QStringLiteral("consent shown"))) << shown;
    EXPECT_TRUE(lines.contains(QStringLiteral("accept enabled before tick: no"))) << shown;
    EXPECT_TRUE(lines.contains(QStringLiteral("accept enabled after tick: yes"))) << shown;
    EXPECT_TRUE(lines.contains(QStringLiteral("home shown: destination 0, tab 0, frameless yes")))
        << shown;
    // On the X server, without a window manager: the window's own state.
    EXPECT_TRUE(lines.contains(QStringLiteral("restore shown before: no"))) << shown;
    EXPECT_TRUE(
        lines.contains(QStringLiteral("maximised by a double click: yes, restore shown: yes")))
        << shown;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The start-up requests reached the demo server.
    EXPECT_GE(demo.requestsTo("/app-version/channel-flags"), 1);

    // The screenshot is the X server's screen with the window on it: not one flat colour.
    const QImage image(screenshot);
    ASSERT_FALSE(image.isNull()) << shown;
    bool varied = false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height() && !varied; y += 7)
        for (int x = 0; x < image.width() && !varied; x += 7)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied);

    // The consent the user gave was stored for the next start.
    std::unique_ptr<LocalStores> stores = LocalStores::open();
    PersistedStateDiagnostics diagnostics(PersistedStateDiagnostics::developerLogReporter(), clock);
    stores->openPersistedState(diagnostics);
    const std::optional<QByteArray> config =
        stores->persistedState().read(AppConfigCubit::storageKey());
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(config->contains(R"("privacyConsent":true)")) << config->toStdString();
}

} // namespace
} // namespace velmo
