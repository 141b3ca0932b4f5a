#pragma once

// The platform's web-authentication facility: shows a page in a web view window and completes
// with the address of the first navigation to the callback scheme. A window the user closes
// fails with PlatformCallException "CANCELED"; without a usable web view it fails with
// BadStateException "Webview is not available".

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace velmo {

class WebAuthentication
{
public:
    virtual ~WebAuthentication() = default;

    // The full callback address the page navigated to.
    virtual QCoro::Task<QUrl> authenticate(QUrl page, QString callbackScheme) = 0;
};

} // namespace velmo
