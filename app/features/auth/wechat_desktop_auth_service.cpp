#include "features/auth/wechat_desktop_auth_service.h"

#include "features/auth/auth_log.h"

#include <QUuid>

namespace velmo {

WechatDesktopAuthService::WechatDesktopAuthService(AuthRepository &auth, AddressLauncher &launcher,
                                                   Clock &clock)
    : m_auth(auth)
    , m_launcher(launcher)
    , m_clock(clock)
{}

QString WechatDesktopAuthService::newState()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QCoro::Task<bool> WechatDesktopAuthService::openAuthorizeUrl(QString address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        co_return false;
    std::exception_ptr failure;
    bool opened = false;
    try {
        const bool launchable = co_await m_launcher.canLaunch(url);
        if (launchable) {
            // Only web addresses go to the system.
            if (isWebAddress(url))
                opened = co_await m_launcher.launchExternal(url);
        } else {
            co_await openWebBrowser(address, m_launcher);
            opened = isWebAddress(url);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auth_log::wechatDesktop(QStringLiteral("launchUrl failed: ") + auth_log::describe(failure));
        co_return false;
    }
    co_return opened;
}

QCoro::Task<std::optional<Session>> WechatDesktopAuthService::signIn()
{
    const QString state = newState();
    const QString address = co_await m_auth.initDesktopWechatLogin(state);
    if (!co_await openAuthorizeUrl(address)) {
        auth_log::wechatDesktop(QStringLiteral("Failed to open authorize URL"));
        co_return std::nullopt;
    }

    const auto deadline = m_clock.monotonic() + kDeadline;
    std::exception_ptr failure;
    try {
        while (m_clock.monotonic() < deadline) {
            co_await sleepFor(m_clock, kPollInterval);
            const WechatDesktopPollResult result = co_await m_auth.pollDesktopWechatLogin(state);
            switch (result.kind()) {
            case WechatDesktopPollResult::Kind::success:
                co_return result.session();
            case WechatDesktopPollResult::Kind::expired:
                co_return std::nullopt;
            case WechatDesktopPollResult::Kind::pending:
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        auth_log::wechatDesktop(QStringLiteral("poll error: ") + auth_log::describe(failure));
    co_return std::nullopt;
}

} // namespace velmo
