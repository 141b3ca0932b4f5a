#pragma once

// Registers the sign-in pages: the landing page ("/auth") and the SMS page ("/auth/signin"),
// both over the app-wide sign-in holder (and the user holder, which loads the signed-in user).

#include <QString>

#include <functional>

namespace velmo {

class AppLifecycleEvents;
class Clock;
class PageRegistry;

struct AuthPagesServices
{
    Clock *clock = nullptr;
    AppLifecycleEvents *lifecycle = nullptr;
    // Opens a web page in the browser (openWebBrowser).
    std::function<void(const QString &address)> openAddress;
    QString userAgreementAddress;
    QString userPrivacyAddress;
};

void registerAuthPages(PageRegistry &pages, AuthPagesServices services);

} // namespace velmo
