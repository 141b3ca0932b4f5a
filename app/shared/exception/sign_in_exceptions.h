#pragma once

// The failures of signing in and of unbinding sign-in accounts. None carries a text of its own
// for the user: the sign-in screens choose their message by the kind, and a failed SMS send by
// its code ("SMS_MOBILE_NUMBER_ILLEGAL", "SMS_SEND_FAILED", ...).

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

namespace velmo {

class SmsSendFailedException : public std::exception
{
public:
    explicit SmsSendFailedException(QString code)
        : m_code(std::move(code))
        , m_what(QByteArrayLiteral("SmsSendFailedException: ") + m_code.toUtf8())
    {}
    const QString &code() const { return m_code; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QByteArray m_what;
};

class SmsVerifyFailedException : public std::exception
{
public:
    const char *what() const noexcept override { return "SmsVerifyFailedException"; }
};

// The server's message, or "Failed to sign in with Google".
class GoogleSignInApiException : public std::exception
{
public:
    explicit GoogleSignInApiException(QString message)
        : m_message(std::move(message))
        , m_what(QByteArrayLiteral("GoogleSignInApiException: ") + m_message.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

class WechatSignInException : public std::exception
{
public:
    const char *what() const noexcept override { return "WechatSignInException"; }
};

class UnbindMobileException : public std::exception
{
public:
    const char *what() const noexcept override { return "UnbindMobileException"; }
};

class UnbindGoogleException : public std::exception
{
public:
    const char *what() const noexcept override { return "UnbindGoogleException"; }
};

class UnbindWechatException : public std::exception
{
public:
    const char *what() const noexcept override { return "UnbindWechatException"; }
};

} // namespace velmo
