#include "velmo_engine/method_channel.h"

#include <QMetaObject>
#include <QPointer>

namespace velmo::engine {

MethodResponse MethodResponse::success(QVariant result)
{
    MethodResponse response;
    response.m_kind = Kind::Success;
    response.m_result = std::move(result);
    return response;
}

MethodResponse MethodResponse::error(QString code, QString message, QVariant details)
{
    MethodResponse response;
    response.m_kind = Kind::Error;
    response.m_error = {std::move(code), std::move(message), std::move(details)};
    return response;
}

MethodResponse MethodResponse::notImplemented()
{
    return {};
}

BinaryMessenger::BinaryMessenger(QObject *parent)
    : QObject(parent)
{}

QHash<QString, MethodCallHandler> &BinaryMessenger::handlers(ChannelSide side)
{
    return side == ChannelSide::App ? m_appHandlers : m_nativeHandlers;
}

const QHash<QString, MethodCallHandler> &BinaryMessenger::handlers(ChannelSide side) const
{
    return side == ChannelSide::App ? m_appHandlers : m_nativeHandlers;
}

void BinaryMessenger::setHandler(ChannelSide side, const QString &channel,
                                 MethodCallHandler handler)
{
    if (handler)
        handlers(side).insert(channel, std::move(handler));
    else
        handlers(side).remove(channel);
}

bool BinaryMessenger::hasHandler(ChannelSide side, const QString &channel) const
{
    return handlers(side).contains(channel);
}

void BinaryMessenger::send(ChannelSide from, const QString &channel, MethodCall call,
                           MethodReply onReply)
{
    const ChannelSide to = from == ChannelSide::App ? ChannelSide::Native : ChannelSide::App;
    QPointer<BinaryMessenger> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, to, channel, call = std::move(call), onReply = std::move(onReply)]() mutable {
            if (!self)
                return;
            // Replies are queued too and answered at most once.
            auto answered = std::make_shared<bool>(false);
            MethodReply reply = [self, answered,
                                 onReply = std::move(onReply)](MethodResponse response) mutable {
                if (*answered || !self)
                    return;
                *answered = true;
                QMetaObject::invokeMethod(
                    self.data(),
                    [onReply = std::move(onReply), response = std::move(response)]() {
                        if (onReply)
                            onReply(response);
                    },
                    Qt::QueuedConnection);
            };
            const auto it = self->handlers(to).constFind(channel);
            if (it == self->handlers(to).constEnd()) {
                reply(MethodResponse::notImplemented());
                return;
            }
            MethodCallHandler handler = it.value(); // the handler may replace itself
            handler(call, std::move(reply));
        },
        Qt::QueuedConnection);
}

MethodCallAwaiter::MethodCallAwaiter(const MethodChannel &channel, MethodCall call)
    : m_channel(channel)
    , m_call(std::move(call))
{}

void MethodCallAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_channel.invokeMethod(m_call.method, m_call.arguments,
                           [this, handle](MethodResponse response) {
                               m_response = std::move(response);
                               handle.resume();
                           });
}

MethodChannel::MethodChannel(BinaryMessenger *messenger, QString name, ChannelSide side)
    : m_messenger(messenger)
    , m_name(std::move(name))
    , m_side(side)
{}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments,
                                 MethodReply onReply) const
{
    m_messenger->send(m_side, m_name, MethodCall{method, arguments}, std::move(onReply));
}

MethodCallAwaiter MethodChannel::call(const QString &method, const QVariant &arguments) const
{
    return MethodCallAwaiter(*this, MethodCall{method, arguments});
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    m_messenger->setHandler(m_side, m_name, std::move(handler));
}

} // namespace velmo::engine
