#include "core/services/web_browser_service.h"

#include "core/logging/log.h"
#include "core/services/services_log.h"

#include <stdexcept>

namespace velmo {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

namespace {

void logOpenFailure(const QString &text, const QString &failure)
{
    qCWarning(lcWebBrowserService).noquote()
        << QStringLiteral("event=open_web_browser_failed url=") + text + QStringLiteral(" err=") +
               failure;
}

} // namespace

QCoro::Task<void> openWebBrowser(QString text, AddressLauncher &launcher)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.isEmpty())
        co_return;
    QString failure;
    try {
        if (!co_await launcher.canLaunch(url))
            co_return;
        if (!isWebAddress(url))
            throw std::invalid_argument(
                "The in-app browser view opens only http and https addresses");
        co_await launcher.launchInAppBrowserView(url);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        logOpenFailure(text, failure);
}

} // namespace velmo
