#pragma once

// WeChat sign-in on the desktop: the application server prepares WeChat's authorization page for
// a random state, the browser shows it, and the service asks the server every 2 s whether the
// state was authorized, for at most 540 s from the start. The answer is the application's own
// session. Each sign-in makes its own service.

#include "core/services/web_browser_service.h"
#include "core/time/clock.h"
#include "shared/models/session.h"
#include "shared/repository/auth_repository.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace velmo {

class WechatDesktopAuthService
{
public:
    static constexpr std::chrono::milliseconds kPollInterval{2000};
    static constexpr std::chrono::milliseconds kDeadline{540000};

    WechatDesktopAuthService(AuthRepository &auth, AddressLauncher &launcher, Clock &clock);

    // The session, or none when the page was not opened, the state expired, 540 s passed or a
    // poll failed. Throws WechatSignInException when the server refuses to start.
    QCoro::Task<std::optional<Session>> signIn();

    // A version 4 UUID without its dashes: 32 lowercase hexadecimal characters.
    static QString newState();

private:
    QCoro::Task<bool> openAuthorizeUrl(QString address);

    AuthRepository &m_auth;
    AddressLauncher &m_launcher;
    Clock &m_clock;
};

} // namespace velmo
