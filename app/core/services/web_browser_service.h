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
};

// The system's own launcher (the default web browser), which the application root uses until the
// platform plugin provides one.
class SystemAddressLauncher final : public AddressLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl url) override;
    QCoro::Task<void> launchInAppBrowserView(QUrl url) override;
};

// Opens the address, or does nothing; never fails.
QCoro::Task<void> openWebBrowser(QString text, AddressLauncher &launcher);

} // namespace velmo
