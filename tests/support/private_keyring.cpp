#include "support/private_keyring.h"

#include "support/wait_until.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

namespace velmo::testing {

namespace {

constexpr int kStartTimeoutMs = 10000;

void stop(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
}

} // namespace

PrivateKeyring::PrivateKeyring() = default;

PrivateKeyring::~PrivateKeyring()
{
    stop(m_keyring);
    stop(m_bus);
}

bool PrivateKeyring::start(QString *error)
{
    const QString busProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyringProgram =
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (busProgram.isEmpty() || keyringProgram.isEmpty()) {
        *error = QStringLiteral(
            "dbus-daemon and gnome-keyring-daemon are needed (scripts/setup.sh installs them)");
        return false;
    }
    if (!m_folder.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir root(m_folder.path());
    for (const char *name : {"home", "data", "config", "runtime"})
        root.mkpath(QLatin1String(name));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                         root.filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                         root.filePath(QStringLiteral("runtime")));

    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessEnvironment(m_environment);
    m_bus->start(busProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1")});
    QByteArray printed;
    const bool addressed = waitUntil(
        [&] {
            printed += m_bus->readAllStandardOutput();
            return printed.contains('\n') || m_bus->state() == QProcess::NotRunning;
        },
        kStartTimeoutMs);
    if (!addressed || !printed.contains('\n')) {
        *error = QStringLiteral("dbus-daemon gave no address: ") +
                 QString::fromLocal8Bit(m_bus->readAllStandardError());
        return false;
    }
    m_address = QString::fromUtf8(printed.left(printed.indexOf('\n')).trimmed());
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);

    m_keyring = std::make_unique<QProcess>();
    m_keyring->setProcessEnvironment(m_environment);
    m_keyring->start(keyringProgram,
                     {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                      QStringLiteral("--unlock")});
    if (!m_keyring->waitForStarted(kStartTimeoutMs)) {
        *error = QStringLiteral("gnome-keyring-daemon did not start");
        return false;
    }
    // The throwaway password creates and unlocks the login keyring.
    m_keyring->write("throwaway-test-password");
    m_keyring->closeWriteChannel();
    // Nothing announces the Secret Service: the bus is asked again after each short pause.
    if (!QTest::qWaitFor(
            [this] { return secretServiceIsUp() || m_keyring->state() == QProcess::NotRunning; },
            kStartTimeoutMs) ||
        m_keyring->state() == QProcess::NotRunning) {
        *error = QStringLiteral("the Secret Service did not appear: ") +
                 QString::fromLocal8Bit(m_keyring->readAllStandardError());
        return false;
    }
    return true;
}

bool PrivateKeyring::secretServiceIsUp() const
{
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.DBus"),
               QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
               QStringLiteral("string:org.freedesktop.secrets")});
    return ask.waitForFinished(3000) && ask.readAllStandardOutput().contains("boolean true");
}

} // namespace velmo::testing
