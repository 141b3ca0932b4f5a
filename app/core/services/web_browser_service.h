#pragma once

// Opens a web page for the user in the application's browser view: the user agreement and the
// privacy policy, the changelog, the website and help pages, the cloud-drive banners. Only http
// and https addresses are opened; anything else, and any failure, is logged and dropped.

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace velmo {

// The platform's address launcher.
class AddressLauncher
{
public:
    virtual ~AddressLauncher() = default;
    virtual QCoro::Task<bool> canLaunch(QUrl url) = 0;
    // Opens the address in the in-app browser view; throws for an address that mode refuses.
    virtual QCoro::Task<void> launchInAppBrowserView(QUrl url) = 0;
    // Hands the address to the system (the default browser): whether it was opened. Throws when
    // the system fails on the way.
    virtual QCoro::Task<bool> launchExternal(QUrl url) = 0;
};

// True for an http or https address, the only kind given to a browser.
bool isWebAddress(const QUrl &url);

// Opens the address, or does nothing; never fails.
QCoro::Task<void> openWebBrowser(QString text, AddressLauncher &launcher);

} // namespace velmo
