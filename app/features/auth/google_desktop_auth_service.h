#pragma once

// Google sign-in on the desktop: Google's consent page opens in the system browser, the
// authorization code comes back to a one-shot listener on 127.0.0.1, and the code is exchanged
// for a Google ID token with PKCE (S256). Each sign-in or binding makes its own service.
//
// The listener answers every request: paths other than "/" get 404; "/" with `error` ends the
// wait without a token; "/" with the run's `state` ends it with the `code`; any other state ends
// it with the error "Google sign-in state mismatch". Only the first ending counts. The listener
// stays open during the token exchange and is closed, its connections dropped, in every outcome.

#include "core/services/web_browser_service.h"
#include "core/time/clock.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velmo {

class GoogleDesktopAuthException : public std::exception
{
public:
    explicit GoogleDesktopAuthException(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The token exchange could not reach Google or took longer than its limit.
class GoogleDesktopAuthNetworkException : public GoogleDesktopAuthException
{
public:
    using GoogleDesktopAuthException::GoogleDesktopAuthException;
};

struct GoogleDesktopAuthConfig
{
    // From the environment file (GOOGLE_SIGNIN_DESKTOP_CLIENT_ID and _SECRET); empty when
    // missing.
    QString clientId;
    QString clientSecret;
    // Google's OAuth 2.0 authorization and token endpoints (settings; tests point them at a
    // loopback server).
    QUrl authorizationEndpoint{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
    QUrl tokenEndpoint{QStringLiteral("https://oauth2.googleapis.com/token")};
};

// Makes the HTTP client of one token exchange; the application's follows the system proxy.
using HttpClientFactory = std::function<std::unique_ptr<QNetworkAccessManager>()>;

// A client whose requests go through the system's proxy settings.
std::unique_ptr<QNetworkAccessManager> createSystemProxyHttpClient();

class GoogleDesktopAuthService
{
public:
    static constexpr std::chrono::milliseconds kCallbackWait{300000};
    static constexpr std::chrono::milliseconds kExchangeLimit{15000};

    GoogleDesktopAuthService(GoogleDesktopAuthConfig config, AddressLauncher &launcher,
                             Clock &clock, HttpClientFactory httpClients);

    // The Google ID token, or none when the user cancelled in the browser or no answer came
    // within 300 s. Throws GoogleDesktopAuthException (GoogleDesktopAuthNetworkException for
    // network failures and the 15 s limit of the token exchange).
    QCoro::Task<std::optional<QString>> authenticate();

    // URL-safe Base64 without padding of `count` bytes from the system's secure generator.
    static QString randomUrlSafe(int count);
    // The S256 challenge of a verifier.
    static QString codeChallenge(const QString &verifier);

private:
    QCoro::Task<QString> exchangeCode(QString code, QString verifier, QString redirectUri);

    GoogleDesktopAuthConfig m_config;
    AddressLauncher &m_launcher;
    Clock &m_clock;
    HttpClientFactory m_httpClients;
};

} // namespace velmo
