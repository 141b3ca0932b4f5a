#pragma once

// The application's end of a named method channel to the native side of the program (the
// engine's channels between the application and its plugins). A call is answered with a result,
// an error of the native side, or "not implemented" when nothing on the native side handles the
// channel or the method.

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

namespace velmo {

// A call the native side did not answer with a result.
class PlatformMethodException : public std::runtime_error
{
public:
    enum class Kind { error, notImplemented };

    PlatformMethodException(Kind kind, QString channel, QString method, QString code = {},
                            QString message = {});

    Kind kind() const { return m_kind; }
    bool isNotImplemented() const { return m_kind == Kind::notImplemented; }
    const QString &channel() const { return m_channel; }
    const QString &method() const { return m_method; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    Kind m_kind;
    QString m_channel;
    QString m_method;
    QString m_code;
    QString m_message;
};

class PlatformMethodChannel
{
public:
    // A call of the native side: the method and its arguments; the handler's answer is the
    // result (a throw answers an error).
    using CallHandler = std::function<QVariant(const QString &method, const QVariant &arguments)>;

    virtual ~PlatformMethodChannel() = default;

    virtual QString name() const = 0;
    // Calls `method` on the native side: its result; throws PlatformMethodException otherwise.
    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) = 0;
    // Handles the calls the native side makes on this channel; an empty handler removes it.
    virtual void setMethodCallHandler(CallHandler handler) = 0;
};

// A channel nobody answers on: every call is "not implemented".
class UnansweredMethodChannel final : public PlatformMethodChannel
{
public:
    explicit UnansweredMethodChannel(QString name)
        : m_name(std::move(name))
    {}

    QString name() const override { return m_name; }
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) override;
    void setMethodCallHandler(CallHandler) override {}

private:
    QString m_name;
};

} // namespace velmo
