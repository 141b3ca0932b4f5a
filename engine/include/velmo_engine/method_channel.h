#pragma once

// Named method channels between the application and the native plugins.
//
// A call goes from one side of the messenger to the handler that the other side registered for
// the channel's name. Delivery and replies are queued on the event loop, so a caller never sees
// its reply before the call returns. A call on a channel without a handler on the other side is
// answered "not implemented".

#include "velmo_engine/engine_export.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <coroutine>
#include <functional>
#include <optional>

namespace velmo::engine {

struct MethodCall
{
    QString method;
    QVariant arguments;
};

struct MethodError
{
    QString code;
    QString message;
    QVariant details;

    bool operator==(const MethodError &) const = default;
};

class VELMO_ENGINE_API MethodResponse
{
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResponse success(QVariant result = {});
    static MethodResponse error(QString code, QString message = {}, QVariant details = {});
    static MethodResponse notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    const QVariant &result() const { return m_result; }
    const MethodError &error() const { return m_error; }

    bool operator==(const MethodResponse &) const = default;

private:
    Kind m_kind = Kind::NotImplemented;
    QVariant m_result;
    MethodError m_error;
};

using MethodReply = std::function<void(MethodResponse)>;
using MethodCallHandler = std::function<void(const MethodCall &, MethodReply)>;

// The two ends of every channel.
enum class ChannelSide { App, Native };

class VELMO_ENGINE_API BinaryMessenger : public QObject
{
    Q_OBJECT
public:
    explicit BinaryMessenger(QObject *parent = nullptr);

    // Registers (or with an empty handler removes) the handler of `side` for `channel`.
    void setHandler(ChannelSide side, const QString &channel, MethodCallHandler handler);
    bool hasHandler(ChannelSide side, const QString &channel) const;

    // Sends a call from `from` to the other side's handler; `onReply` runs once, later, on the
    // event loop.
    void send(ChannelSide from, const QString &channel, MethodCall call, MethodReply onReply);

private:
    QHash<QString, MethodCallHandler> &handlers(ChannelSide side);
    const QHash<QString, MethodCallHandler> &handlers(ChannelSide side) const;

    QHash<QString, MethodCallHandler> m_appHandlers;
    QHash<QString, MethodCallHandler> m_nativeHandlers;
};

class MethodChannel;

// Awaitable reply of one call, for coroutines.
class VELMO_ENGINE_API MethodCallAwaiter
{
public:
    MethodCallAwaiter(const MethodChannel &channel, MethodCall call);
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    MethodResponse await_resume() { return std::move(*m_response); }

private:
    const MethodChannel &m_channel;
    MethodCall m_call;
    std::optional<MethodResponse> m_response;
};

class VELMO_ENGINE_API MethodChannel
{
public:
    MethodChannel(BinaryMessenger *messenger, QString name, ChannelSide side);

    const QString &name() const { return m_name; }

    // Calls `method` on the other side; `onReply` gets its answer.
    void invokeMethod(const QString &method, const QVariant &arguments, MethodReply onReply) const;
    // The same for coroutines: `co_await channel.call("start", args)`.
    MethodCallAwaiter call(const QString &method, const QVariant &arguments = {}) const;

    // Handles the calls that the other side makes on this channel.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    BinaryMessenger *m_messenger;
    QString m_name;
    ChannelSide m_side;
};

} // namespace velmo::engine
