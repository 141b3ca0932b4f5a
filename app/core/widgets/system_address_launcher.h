#pragma once

// The system's own address launcher: the default web browser, used until the platform plugin
// provides the in-app browser view.

#include "core/services/web_browser_service.h"

namespace velmo {

class SystemAddressLauncher final : public AddressLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl url) override;
    // Opens http and https addresses in the default browser; throws for others and on failure.
    QCoro::Task<void> launchInAppBrowserView(QUrl url) override;
    // Opens http and https addresses in the default browser; anything else is not opened.
    QCoro::Task<bool> launchExternal(QUrl url) override;
};

} // namespace velmo
