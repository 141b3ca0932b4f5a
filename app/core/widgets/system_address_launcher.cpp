#include "core/widgets/system_address_launcher.h"

#include <QDesktopServices>

#include <stdexcept>

namespace velmo {

QCoro::Task<bool> SystemAddressLauncher::canLaunch(QUrl url)
{
    co_return url.isValid() && !url.scheme().isEmpty();
}

QCoro::Task<void> SystemAddressLauncher::launchInAppBrowserView(QUrl url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        throw std::invalid_argument("The in-app browser view opens only http and https addresses");
    if (!QDesktopServices::openUrl(url))
        throw std::runtime_error("The address could not be opened");
    co_return;
}

QCoro::Task<bool> SystemAddressLauncher::launchExternal(QUrl url)
{
    if (!isWebAddress(url))
        co_return false;
    co_return QDesktopServices::openUrl(url);
}

} // namespace velmo
