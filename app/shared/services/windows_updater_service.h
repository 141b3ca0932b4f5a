#pragma once

// Downloads the Windows installer of a newer version over HTTPS into the temporary folder and
// starts it. The download uses a client of its own: 15 s to connect, 300 s between pieces of the
// answer, redirects never followed, only 2xx answers taken. Before the installer starts, its code
// signature must name the publisher of the running program; a file that fails is deleted.

#include "core/api_client/cancel_token.h"
#include "core/platform/installer_signature.h"
#include "core/time/clock.h"

#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace velmo {

class WindowsUpdateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct InstallerDownloadProgress
{
    // Received over total; none when the total is missing or zero.
    std::optional<double> fraction;
    qint64 received = 0;
    std::optional<qint64> total;
};

using InstallerProgressCallback = std::function<void(const InstallerDownloadProgress &)>;

// What the updater reaches of the system; the application's are the platform's own.
struct WindowsUpdaterEnvironment
{
    Clock *clock = nullptr;
    // The system's temporary folder.
    QString temporaryFolder;
    std::function<InstallerSignatureCheck(const QString &path)> verifySignature;
    // Starts the program as a detached process without arguments; true once it has started.
    std::function<bool(const QString &path)> startDetached;
    // Ends the application process at once with exit code 0.
    std::function<void()> exitProcess;
    // The TLS settings of the download client; the process's defaults when none.
    std::optional<QSslConfiguration> tls;
};

class WindowsUpdaterService
{
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{15'000};
    static constexpr std::chrono::milliseconds kReceiveTimeout{300'000};

    explicit WindowsUpdaterService(WindowsUpdaterEnvironment environment);
    ~WindowsUpdaterService();
    WindowsUpdaterService(const WindowsUpdaterService &) = delete;
    WindowsUpdaterService &operator=(const WindowsUpdaterService &) = delete;

    // "velmorakinto-setup-" + the version with every character but [0-9A-Za-z._-] as "_" + the
    // extension of the address's last path segment (".exe" when it has none).
    static QString installerFileName(const QString &address, const QString &version);
    // The trimmed address when it is https with a host; throws WindowsUpdateError otherwise.
    static QUrl checkedInstallerUrl(const QString &address);

    // The downloaded file's path. Throws WindowsUpdateError (a bad address, an answer outside
    // 2xx, a redirect, an empty file, a failed transfer) or RequestCancelledError.
    QCoro::Task<QString> downloadInstaller(QString address, QString version, CancelToken cancel,
                                           InstallerProgressCallback onProgress);
    // Verifies the installer, starts it and ends the application; throws WindowsUpdateError
    // before anything is started when the signature or the start fails.
    void launchInstallerAndExit(const QString &path);

private:
    QNetworkAccessManager &network();

    WindowsUpdaterEnvironment m_environment;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmo
