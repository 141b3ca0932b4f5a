#include "shared/repository/auth_repository.h"

#include "shared/exception/sign_in_exceptions.h"
#include "shared/repository/repository_parse.h"

#include <QUrl>

namespace velmo {

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace auth_repository_detail {

// As a URI component: everything but ASCII letters, digits and - _ . ! ~ * ' ( ) encoded.
QByteArray uriComponent(const QString &text)
{
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()"));
}

PostOptions jsonPost(json::Object body, HttpHeaders headers = {})
{
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    options.headers = std::move(headers);
    return options;
}

QString authorizeUrl(const json::Object &data)
{
    const json::Value *url = data.if_contains("authorizeUrl");
    if (!url || !url->is_string() || url->get_string().empty())
        throw WechatSignInException();
    return json::FromJson<QString>::read(*url, "authorizeUrl");
}

WechatDesktopPollResult pollResult(const json::Value &data)
{
    if (!data.is_object())
        return WechatDesktopPollResult::pending();
    const json::Value *status = data.get_object().if_contains("status");
    if (status && status->is_string() && status->get_string() == "pending")
        return WechatDesktopPollResult::pending();
    return WechatDesktopPollResult::success(Session::fromJson(data));
}

// Stops a timer when the request ends, however it ends.
struct StopOnExit
{
    explicit StopOnExit(ScheduledTimer &stopped)
        : timer(stopped)
    {}
    StopOnExit(const StopOnExit &) = delete;
    StopOnExit &operator=(const StopOnExit &) = delete;
    ~StopOnExit() { timer.cancel(); }

    ScheduledTimer &timer;
};

} // namespace auth_repository_detail

namespace auth_detail = auth_repository_detail;

const WechatDesktopPollResult &WechatDesktopPollResult::pending()
{
    static const WechatDesktopPollResult result(Kind::pending, std::nullopt);
    return result;
}

const WechatDesktopPollResult &WechatDesktopPollResult::expired()
{
    static const WechatDesktopPollResult result(Kind::expired, std::nullopt);
    return result;
}

WechatDesktopPollResult WechatDesktopPollResult::success(Session session)
{
    return WechatDesktopPollResult(Kind::success, std::move(session));
}

QString AuthRepository::smsErrorCode(const QString &message)
{
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("SMS_SEND_FAILED");
    const qsizetype colon = trimmed.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        return trimmed.mid(colon + 1);
    return trimmed;
}

HttpHeaders AuthRepository::deviceHeaders() const
{
    const std::shared_ptr<const DeviceMetadata> device = m_deviceInfo->getDeviceMetadata();
    return HttpHeaders{
        {"x-device-name", auth_detail::uriComponent(device->deviceName)},
        {"x-device-type", device->deviceType.toUtf8()},
        {"x-platform", device->platform.toUtf8()},
        {"x-os-version", auth_detail::uriComponent(device->osVersion)},
    };
}

QCoro::Task<bool> AuthRepository::sendSmsCode(QString mobile) const
{
    PostOptions options = auth_detail::jsonPost(json::Object{{"mobile", json::toValue(mobile)}});
    const ApiResult<bool> result = co_await client().post<bool>(
        path(u"/sign_in/sms_send_verify_code"), repository_parse::boolean(), std::move(options));
    if (const ApiFailure *failure = result.failureValue())
        throw SmsSendFailedException(smsErrorCode(failure->message));
    if (!result.data())
        throw SmsSendFailedException(QStringLiteral("SMS_SEND_FAILED"));
    co_return true;
}

QCoro::Task<Session> AuthRepository::verifySmsCode(QString mobile, QString code) const
{
    PostOptions options = auth_detail::jsonPost(
        json::Object{{"mobile", json::toValue(mobile)}, {"code", json::toValue(code)}},
        deviceHeaders());
    const ApiResult<Session> result = co_await client().post<Session>(
        path(u"/sign_in/sms_verify_code"), parse::record<Session>(), std::move(options));
    if (result.isFailure())
        throw SmsVerifyFailedException();
    co_return result.data();
}

QCoro::Task<Session> AuthRepository::signInWithGoogle(QString token) const
{
    PostOptions options =
        auth_detail::jsonPost(json::Object{{"token", json::toValue(token)}}, deviceHeaders());
    const ApiResult<Session> result = co_await client().post<Session>(
        path(u"/sign_in/google"), parse::record<Session>(), std::move(options));
    if (const ApiFailure *failure = result.failureValue())
        throw GoogleSignInApiException(failure->message.isEmpty()
                                           ? QStringLiteral("Failed to sign in with Google")
                                           : failure->message);
    co_return result.data();
}

QCoro::Task<QString> AuthRepository::initDesktopWechatLogin(QString state) const
{
    PostOptions options =
        auth_detail::jsonPost(json::Object{{"state", json::toValue(state)}}, deviceHeaders());
    const ApiResult<json::Object> result = co_await client().post<json::Object>(
        path(u"/sign_in/wechat/desktop/init"), parse::rawObject(), std::move(options));
    if (result.isFailure())
        throw WechatSignInException();
    co_return auth_detail::authorizeUrl(result.data());
}

QCoro::Task<WechatDesktopPollResult> AuthRepository::pollDesktopWechatLogin(QString state) const
{
    PostOptions options = auth_detail::jsonPost(json::Object{{"state", json::toValue(state)}});
    const ApiResult<json::Value> result = co_await client().post<json::Value>(
        path(u"/sign_in/wechat/desktop/poll"), repository_parse::ignored(), std::move(options));
    if (const ApiFailure *failure = result.failureValue()) {
        if (failure->message.startsWith(u"404:"))
            co_return WechatDesktopPollResult::expired();
        throw WechatSignInException();
    }
    co_return auth_detail::pollResult(result.data());
}

QCoro::Task<void> AuthRepository::signOut() const
{
    const CancelToken token;
    const std::unique_ptr<ScheduledTimer> budget =
        client().clock().schedule(kSignOutBudget, [token] {
            token.cancel(QStringLiteral("Sign-out request budget exceeded"));
        });
    const auth_detail::StopOnExit stopBudget(*budget);
    PostOptions options;
    options.cancelToken = token;
    co_await client().post<json::Value>(path(u"/sign-out"), repository_parse::ignored(),
                                        std::move(options));
}

QCoro::Task<ApiResult<bool>> AuthRepository::sendUnbindMobileVerifyCode() const
{
    return client().post<bool>(path(u"/unbind/mobile/sms_send_verify_code"),
                               repository_parse::boolean());
}

QCoro::Task<ApiResult<bool>> AuthRepository::sendBindMobileVerifyCode(QString mobile) const
{
    return client().post<bool>(
        path(u"/bind/mobile/sms_send_verify_code"), repository_parse::boolean(),
        auth_detail::jsonPost(json::Object{{"mobile", json::toValue(mobile)}}));
}

QCoro::Task<ApiResult<User>> AuthRepository::bindMobile(QString mobile, QString code) const
{
    return client().post<User>(path(u"/bind/mobile/sms_verify_code"), parse::record<User>(),
                               auth_detail::jsonPost(json::Object{{"mobile", json::toValue(mobile)},
                                                                  {"code", json::toValue(code)}}));
}

QCoro::Task<ApiResult<User>> AuthRepository::rebindMobile(QString oldCode, QString mobile,
                                                          QString code) const
{
    return client().post<User>(path(u"/rebind/mobile"), parse::record<User>(),
                               auth_detail::jsonPost(json::Object{
                                   {"oldCode", json::toValue(oldCode)},
                                   {"mobile", json::toValue(mobile)},
                                   {"code", json::toValue(code)},
                               }));
}

QCoro::Task<User> AuthRepository::unbindMobile(QString code) const
{
    PostOptions options = auth_detail::jsonPost(json::Object{{"code", json::toValue(code)}});
    const ApiResult<User> result = co_await client().post<User>(
        path(u"/unbind/mobile/sms_verify_code"), parse::record<User>(), std::move(options));
    if (result.isFailure())
        throw UnbindMobileException();
    co_return result.data();
}

QCoro::Task<ApiResult<Account>> AuthRepository::bindGoogle(QString token) const
{
    return client().post<Account>(
        path(u"/bind/google"), parse::record<Account>(),
        auth_detail::jsonPost(json::Object{{"token", json::toValue(token)}}));
}

QCoro::Task<ApiResult<User>> AuthRepository::rebindGoogle(QString token) const
{
    return client().post<User>(
        path(u"/rebind/google"), parse::record<User>(),
        auth_detail::jsonPost(json::Object{{"token", json::toValue(token)}}));
}

QCoro::Task<User> AuthRepository::unbindGoogle() const
{
    const ApiResult<User> result =
        co_await client().post<User>(path(u"/unbind/google"), parse::record<User>());
    if (result.isFailure())
        throw UnbindGoogleException();
    co_return result.data();
}

QCoro::Task<User> AuthRepository::unbindWechat() const
{
    const ApiResult<User> result =
        co_await client().post<User>(path(u"/unbind/wechat"), parse::record<User>());
    if (result.isFailure())
        throw UnbindWechatException();
    co_return result.data();
}

QCoro::Task<QList<DeviceSession>> AuthRepository::getDevices() const
{
    const auto result = co_await client().get<QList<DeviceSession>>(path(u"/devices"),
                                                                    parse::list<DeviceSession>());
    if (result.isFailure())
        co_return QList<DeviceSession>();
    co_return result.data();
}

QCoro::Task<bool> AuthRepository::removeDevice(QString sessionId) const
{
    const auto result = co_await client().deleteResource<json::Value>(
        path(u"/devices/") + encodePathSegment(sessionId), repository_parse::ignored());
    co_return result.isSuccess();
}

QCoro::Task<bool> AuthRepository::setPrimaryDevice(QString sessionId) const
{
    RequestBody body =
        repository_parse::jsonBody(json::Object{{"sessionId", json::toValue(sessionId)}});
    const auto result = co_await client().put<json::Value>(
        path(u"/devices/primary"), std::move(body), repository_parse::ignored());
    co_return result.isSuccess();
}

} // namespace velmo
