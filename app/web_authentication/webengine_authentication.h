#pragma once

// The web-authentication facility over Qt WebEngine: a window with a web view that shows the
// page and completes with the first main-frame navigation to the callback scheme, which it never
// loads. The scheme is registered with QWebEngineUrlScheme before the first web view exists.
// Closing the window fails with PlatformCallException "CANCELED"; without a widget application
// or when the page's renderer cannot run, BadStateException "Webview is not available".

#include "core/platform/web_authentication.h"

namespace velmo {

class WebEngineAuthentication final : public WebAuthentication
{
public:
    // Registers the callback schemes the application uses; call before any web view is made
    // (the first authenticate() does it otherwise).
    static void registerCallbackSchemes();

    QCoro::Task<QUrl> authenticate(QUrl page, QString callbackScheme) override;
};

} // namespace velmo
