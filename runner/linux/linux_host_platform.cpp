#include "linux_host_platform.h"

#include "utils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace velmo::runner {

namespace {

// The guard's name without the Windows session prefix; the runtime folder is per session.
QString guardBaseName()
{
    QString name = QString::fromUtf8(kSingleInstanceName);
    const QString prefix = QStringLiteral("Local\\");
    if (name.startsWith(prefix))
        name.remove(0, prefix.size());
    return name;
}

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}

constexpr int kSocketWaitMs = 1000;
const QByteArray kFindRequest = QByteArrayLiteral("find\n");
const QByteArray kActivateRequest = QByteArrayLiteral("activate\n");

} // namespace

LinuxHostPlatform::LinuxHostPlatform(int argc, char **argv)
    : m_argc(argc)
    , m_argv(argv)
{}

LinuxHostPlatform::~LinuxHostPlatform() = default;

QString LinuxHostPlatform::lockFilePath()
{
    return runtimeFolder() + QLatin1Char('/') + guardBaseName() + QStringLiteral(".lock");
}

QString LinuxHostPlatform::activationSocketPath()
{
    return runtimeFolder() + QLatin1Char('/') + guardBaseName() + QStringLiteral(".window");
}

HostPlatform::InstanceGuard LinuxHostPlatform::AcquireSingleInstance()
{
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // The lock is held for the whole run; a lock left by a copy that died is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return InstanceGuard::Acquired;
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    return error == QLockFile::LockFailedError ? InstanceGuard::AlreadyRunning
                                               : InstanceGuard::Unavailable;
}

void LinuxHostPlatform::ReleaseSingleInstance()
{
    m_lock.reset();
}

HostWindowHandle LinuxHostPlatform::FindExistingWindow()
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(activationSocketPath());
    if (!socket->waitForConnected(kSocketWaitMs))
        return 0;
    socket->write(kFindRequest);
    if (!socket->waitForBytesWritten(kSocketWaitMs))
        return 0;
    // The running copy answers with its window's title.
    while (!socket->canReadLine()) {
        if (!socket->waitForReadyRead(kSocketWaitMs))
            return 0;
    }
    const QByteArray title = socket->readLine().trimmed();
    if (title != QByteArray(kProductName))
        return 0;
    m_existing = std::move(socket);
    return reinterpret_cast<HostWindowHandle>(m_existing.get());
}

void LinuxHostPlatform::ActivateExistingWindow(HostWindowHandle window)
{
    if (!window || reinterpret_cast<QLocalSocket *>(window) != m_existing.get())
        return;
    // Only the request is sent: a running copy that does not answer cannot hang this one.
    m_existing->write(kActivateRequest);
    m_existing->waitForBytesWritten(kSocketWaitMs);
}

void LinuxHostPlatform::ShowAlreadyRunningMessage(HostWindowHandle window)
{
    const bool hasWindow =
        window != 0 && m_existing && m_existing->state() == QLocalSocket::ConnectedState;
    const QString text =
        QString::fromUtf8(hasWindow ? kAlreadyOpenMessage : kAlreadyStartingMessage);
    const QString caption = QString::fromUtf8(kProductName);

    // Tests replace the box with a recorder that writes what would have been shown.
    const QByteArray recordPath = qgetenv("VELMORAKINTO_MESSAGE_BOX_RECORD");
    if (!recordPath.isEmpty()) {
        QFile record(QString::fromLocal8Bit(recordPath));
        if (record.open(QIODevice::Append)) {
            record.write(caption.toUtf8() + '\t' + text.toUtf8() + '\t' +
                         (hasWindow ? "owned" : "unowned") + '\n');
        }
        return;
    }
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

std::vector<std::string> LinuxHostPlatform::CommandLineArgumentsUtf8()
{
    return runner::CommandLineArgumentsUtf8(m_argc, m_argv);
}

bool LinuxHostPlatform::OpenWindow(const engine::EngineProject &project, const std::string &title,
                                   Point origin, Size size)
{
    m_window = new EngineWindow(project);
    if (!m_window->Open(title, origin, size))
        return false;
    listenForActivation();
    return true;
}

void LinuxHostPlatform::listenForActivation()
{
    const QString path = activationSocketPath();
    QLocalServer::removeServer(path);
    m_activationServer = std::make_unique<QLocalServer>();
    m_activationServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_activationServer->listen(path)) {
        m_activationServer.reset();
        return;
    }
    QObject::connect(
        m_activationServer.get(), &QLocalServer::newConnection, m_activationServer.get(), [this] {
            while (QLocalSocket *socket = m_activationServer->nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                 &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    while (socket->canReadLine()) {
                        const QByteArray request = socket->readLine();
                        QWidget *window = m_window ? m_window->GetHandle() : nullptr;
                        if (request == kFindRequest) {
                            socket->write((window ? window->windowTitle().toUtf8() : QByteArray()) +
                                          '\n');
                            socket->flush();
                        } else if (request == kActivateRequest && window) {
                            if (window->isMinimized())
                                window->showNormal();
                            else
                                window->show();
                            window->raise();
                            window->activateWindow();
                        }
                    }
                });
            }
        });
}

void LinuxHostPlatform::SetQuitWhenClosed(bool quit)
{
    if (m_window)
        m_window->SetQuitWhenClosed(quit);
}

void LinuxHostPlatform::DestroyWindow()
{
    delete m_window;
    m_window = nullptr;
}

void LinuxHostPlatform::RunMessageLoop()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::exec();
}

void LinuxHostPlatform::EndProcess(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

} // namespace velmo::runner
