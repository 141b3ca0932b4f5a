#include "shared/services/windows_updater_service.h"

#include "core/logging/log.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

namespace velmo {

namespace {

void logLine(const QString &line)
{
    qDebug().noquote() << line;
}

bool isSafeVersionChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'.' || c == u'_' || c == u'-';
}

} // namespace

namespace updater_detail {

// One transfer: the answer is written to the file as it arrives; the time limits run on the
// clock and abort the reply. Kept outside the coroutine's frame as a shared object.
struct InstallerTransfer
{
    QPointer<QNetworkReply> reply;
    QFile file;
    std::unique_ptr<ScheduledTimer> limit;
    std::optional<QString> failure;
    bool cancelled = false;
    bool answered = false;

    void fail(const QString &reason)
    {
        if (!failure)
            failure = reason;
        if (reply)
            reply->abort();
    }
};

namespace {

QString statusFailure(int status)
{
    return QStringLiteral("Installer download failed with HTTP status %1").arg(status);
}

bool isSuccessStatus(const QVariant &status)
{
    return !status.isValid() || (status.toInt() >= 200 && status.toInt() <= 299);
}

void armLimit(Clock &clock, const std::weak_ptr<InstallerTransfer> &weak,
              std::chrono::milliseconds delay, const QString &reason)
{
    if (const auto held = weak.lock())
        held->limit = clock.schedule(delay, [weak, reason] {
            if (const auto expired = weak.lock())
                expired->fail(reason);
        });
}

} // namespace

// Opens the file, sends the request and wires the reply to the transfer.
std::shared_ptr<InstallerTransfer> startTransfer(QNetworkAccessManager &network, const QUrl &url,
                                                 const std::optional<QSslConfiguration> &tls,
                                                 Clock &clock, const QString &path,
                                                 const InstallerProgressCallback &onProgress)
{
    auto transfer = std::make_shared<InstallerTransfer>();
    transfer->file.setFileName(path);
    if (!transfer->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WindowsUpdateError(
            QString(QStringLiteral("Cannot write the installer: ") + path).toStdString());
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (tls)
        request.setSslConfiguration(*tls);
    QNetworkReply *reply = network.get(request);
    transfer->reply = reply;
    const std::weak_ptr<InstallerTransfer> weak = transfer;
    armLimit(clock, weak, WindowsUpdaterService::kConnectTimeout,
             QStringLiteral("Installer download timed out while connecting"));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&clock, weak] {
        if (const auto held = weak.lock(); held && !held->answered) {
            held->answered = true;
            armLimit(clock, weak, WindowsUpdaterService::kReceiveTimeout,
                     QStringLiteral("Installer download timed out"));
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&clock, weak] {
        const auto held = weak.lock();
        if (!held || !held->reply)
            return;
        armLimit(clock, weak, WindowsUpdaterService::kReceiveTimeout,
                 QStringLiteral("Installer download timed out"));
        const QVariant status = held->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!isSuccessStatus(status)) {
            held->fail(statusFailure(status.toInt()));
            return;
        }
        if (held->file.write(held->reply->readAll()) < 0)
            held->fail(QStringLiteral("Cannot write the installer: ") + held->file.fileName());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [onProgress](qint64 received, qint64 total) {
                         if (!onProgress)
                             return;
                         InstallerDownloadProgress progress;
                         progress.received = received;
                         if (total >= 0)
                             progress.total = total;
                         if (total > 0)
                             progress.fraction = double(received) / double(total);
                         onProgress(progress);
                     });
    return transfer;
}

CancelRegistration watchCancel(const CancelToken &cancel,
                               const std::shared_ptr<InstallerTransfer> &transfer)
{
    const std::weak_ptr<InstallerTransfer> weak = transfer;
    return cancel.onCancel([weak] {
        if (const auto held = weak.lock()) {
            held->cancelled = true;
            if (held->reply)
                held->reply->abort();
        }
    });
}

// After the reply finished: the rest written, the file closed; a failed, refused or cancelled
// transfer deletes the file and throws.
void finishTransfer(InstallerTransfer &transfer, const QString &path)
{
    transfer.limit.reset();
    QNetworkReply *reply = transfer.reply;
    const QVariant status =
        reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    if (reply && !transfer.failure && !transfer.cancelled &&
        reply->error() == QNetworkReply::NoError)
        transfer.file.write(reply->readAll());
    transfer.file.close();
    std::optional<QString> failure = transfer.failure;
    if (!failure && !transfer.cancelled) {
        if (!isSuccessStatus(status))
            failure = statusFailure(status.toInt());
        else if (!reply || reply->error() != QNetworkReply::NoError)
            failure = QStringLiteral("Installer download failed: ") +
                      (reply ? reply->errorString() : QStringLiteral("no answer"));
    }
    if (reply)
        reply->deleteLater();
    if (transfer.cancelled || failure) {
        // A partial installer is never left behind.
        QFile::remove(path);
        if (transfer.cancelled)
            throw RequestCancelledError();
        throw WindowsUpdateError(failure->toStdString());
    }
    if (QFileInfo(path).size() <= 0) {
        QFile::remove(path);
        throw WindowsUpdateError(
            QString(QStringLiteral("Downloaded installer is empty: ") + path).toStdString());
    }
}

} // namespace updater_detail

WindowsUpdaterService::WindowsUpdaterService(WindowsUpdaterEnvironment environment)
    : m_environment(std::move(environment))
{}

WindowsUpdaterService::~WindowsUpdaterService()
{
    *m_alive = false;
}

QNetworkAccessManager &WindowsUpdaterService::network()
{
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m_network;
}

QUrl WindowsUpdaterService::checkedInstallerUrl(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        throw WindowsUpdateError("Empty Windows download URL");
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        throw WindowsUpdateError(
            QStringLiteral("Windows installer URL must be https:// with a host (got \"%1\")")
                .arg(address)
                .toStdString());
    return url;
}

QString WindowsUpdaterService::installerFileName(const QString &address, const QString &version)
{
    QString safeVersion = version;
    for (QChar &c : safeVersion)
        if (!isSafeVersionChar(c))
            c = u'_';
    const QString segment = QUrl(address.trimmed()).path().section(u'/', -1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    const QString extension =
        dot > 0 && dot < segment.size() - 1 ? segment.mid(dot) : QStringLiteral(".exe");
    return QStringLiteral("velmorakinto-setup-") + safeVersion + extension;
}

QCoro::Task<QString> WindowsUpdaterService::downloadInstaller(QString address, QString version,
                                                              CancelToken cancel,
                                                              InstallerProgressCallback onProgress)
{
    const QUrl url = checkedInstallerUrl(address);
    const QString path =
        QDir(m_environment.temporaryFolder).filePath(installerFileName(address, version));
    if (QFile::exists(path) && !QFile::remove(path))
        logLine(QStringLiteral("windows_updater: cleanup old installer failed: ") + path);
    cancel.throwIfCancelled();

    const std::shared_ptr<updater_detail::InstallerTransfer> transfer =
        updater_detail::startTransfer(network(), url, m_environment.tls, *m_environment.clock, path,
                                      onProgress);
    const CancelRegistration registration = updater_detail::watchCancel(cancel, transfer);
    QNetworkReply *reply = transfer->reply;
    if (reply && !reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    updater_detail::finishTransfer(*transfer, path);
    co_return path;
}

void WindowsUpdaterService::launchInstallerAndExit(const QString &path)
{
    const InstallerSignatureCheck check = m_environment.verifySignature(path);
    if (check.verdict != InstallerSignatureVerdict::trusted) {
        QFile::remove(path);
        throw WindowsUpdateError("Installer signature verification failed: " + check.detail);
    }
    if (!m_environment.startDetached(path))
        throw WindowsUpdateError(
            QString(QStringLiteral("Failed to start the installer: ") + path).toStdString());
    logLine(QStringLiteral("windows_updater: launched installer, exiting"));
    m_environment.exitProcess();
}

} // namespace velmo
