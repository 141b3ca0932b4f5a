#pragma once

// The server's sign-in area under the prefix "/auth": sign-in, sign-out, account binding and
// devices.
//
// The three calls that create a session (SMS verification, Google, the desktop WeChat start) send
// the device's headers: `x-device-name` and `x-os-version` percent-encoded as URI components,
// `x-device-type` and `x-platform` as they are. No other call sends them.

#include "core/api_client/repository_frame.h"
#include "core/services/device_info_service.h"
#include "shared/models/session.h"
#include "shared/models/user/device_session.h"
#include "shared/models/user/user.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The answer of one desktop WeChat poll: still pending, signed in with a session, or expired.
class WechatDesktopPollResult
{
public:
    enum class Kind { pending, success, expired };

    static const WechatDesktopPollResult &pending();
    static const WechatDesktopPollResult &expired();
    static WechatDesktopPollResult success(Session session);

    Kind kind() const { return m_kind; }
    // The session of a success.
    const std::optional<Session> &session() const { return m_session; }

    bool operator==(const WechatDesktopPollResult &) const = default;

private:
    WechatDesktopPollResult(Kind kind, std::optional<Session> session)
        : m_kind(kind)
        , m_session(std::move(session))
    {}

    Kind m_kind;
    std::optional<Session> m_session;
};

class AuthRepository : public Repository
{
public:
    static constexpr std::chrono::milliseconds kSignOutBudget{3000};

    AuthRepository(ApiClient &client, DeviceInfoService &deviceInfo,
                   QString prefix = QStringLiteral("/auth"))
        : Repository(std::move(prefix), client)
        , m_deviceInfo(&deviceInfo)
    {}

    // The code of a failed SMS send from the failure's message: "SMS_SEND_FAILED" for a blank
    // one, else the text after its last ":" ("400:SMS_MOBILE_NUMBER_ILLEGAL" gives
    // "SMS_MOBILE_NUMBER_ILLEGAL"), else the trimmed message.
    static QString smsErrorCode(const QString &message);

    // Sign-in and sign-out.
    // POST <prefix>/sign_in/sms_send_verify_code with `mobile`: true when sent. Throws
    // SmsSendFailedException, "SMS_SEND_FAILED" when the server answers false, else the code of
    // the failure's message.
    QCoro::Task<bool> sendSmsCode(QString mobile) const;
    // POST <prefix>/sign_in/sms_verify_code with `mobile`, `code` and the device headers. Throws
    // SmsVerifyFailedException for any failure, a success without data included.
    QCoro::Task<Session> verifySmsCode(QString mobile, QString code) const;
    // POST <prefix>/sign_in/google with `token` and the device headers. Throws
    // GoogleSignInApiException with the failure's message, or "Failed to sign in with Google".
    QCoro::Task<Session> signInWithGoogle(QString token) const;
    // POST <prefix>/sign_in/wechat/desktop/init with `state` and the device headers: the
    // authorization address. Throws WechatSignInException for a failure or an answer without a
    // non-empty `authorizeUrl`.
    QCoro::Task<QString> initDesktopWechatLogin(QString state) const;
    // POST <prefix>/sign_in/wechat/desktop/poll with `state`: a success for an object whose
    // `status` is not "pending" (read as the session; a reading error is thrown as it is),
    // pending for any other success, expired for a failure with status 404. Throws
    // WechatSignInException for any other failure.
    QCoro::Task<WechatDesktopPollResult> pollDesktopWechatLogin(QString state) const;
    // POST <prefix>/sign-out without a body, given 3 s on the client's clock: the token is then
    // cancelled with the reason "Sign-out request budget exceeded". The answer is not read, so a
    // cancelled or failed sign-out counts as done.
    QCoro::Task<void> signOut() const;

    // Bindings: the client's result itself; the unbinding calls throw their own kind instead.
    // POST <prefix>/unbind/mobile/sms_send_verify_code without a body: whether the code was sent
    // (the data must be a boolean).
    QCoro::Task<ApiResult<bool>> sendUnbindMobileVerifyCode() const;
    // POST <prefix>/bind/mobile/sms_send_verify_code with `mobile`.
    QCoro::Task<ApiResult<bool>> sendBindMobileVerifyCode(QString mobile) const;
    // POST <prefix>/bind/mobile/sms_verify_code with `mobile`, `code`.
    QCoro::Task<ApiResult<User>> bindMobile(QString mobile, QString code) const;
    // POST <prefix>/rebind/mobile with `oldCode` (sent to the old number), `mobile`, `code`.
    QCoro::Task<ApiResult<User>> rebindMobile(QString oldCode, QString mobile, QString code) const;
    // POST <prefix>/unbind/mobile/sms_verify_code with `code`. Throws UnbindMobileException.
    QCoro::Task<User> unbindMobile(QString code) const;
    // POST <prefix>/bind/google with `token`.
    QCoro::Task<ApiResult<Account>> bindGoogle(QString token) const;
    // POST <prefix>/rebind/google with `token`.
    QCoro::Task<ApiResult<User>> rebindGoogle(QString token) const;
    // POST <prefix>/unbind/google without a body. Throws UnbindGoogleException.
    QCoro::Task<User> unbindGoogle() const;
    // POST <prefix>/unbind/wechat without a body. Throws UnbindWechatException.
    QCoro::Task<User> unbindWechat() const;

    // Devices; none of these throws.
    // GET <prefix>/devices in the server's order; empty for any failure, one unreadable element
    // included.
    QCoro::Task<QList<DeviceSession>> getDevices() const;
    // DELETE <prefix>/devices/<session id> (one path segment): whether the server accepted it.
    QCoro::Task<bool> removeDevice(QString sessionId) const;
    // PUT <prefix>/devices/primary with `sessionId`: whether the server accepted it.
    QCoro::Task<bool> setPrimaryDevice(QString sessionId) const;

private:
    HttpHeaders deviceHeaders() const;

    DeviceInfoService *m_deviceInfo;
};

} // namespace velmo
