#include "engine_method_channel.h"

#include <exception>

namespace velmo {

EngineMethodChannel::EngineMethodChannel(engine::BinaryMessenger *messenger, QString name)
    : m_channel(messenger, std::move(name), engine::ChannelSide::App)
{}

QCoro::Task<QVariant> EngineMethodChannel::invokeMethod(QString method, QVariant arguments)
{
    const engine::MethodResponse response = co_await m_channel.call(method, arguments);
    switch (response.kind()) {
    case engine::MethodResponse::Kind::Success:
        co_return response.result();
    case engine::MethodResponse::Kind::Error:
        throw PlatformMethodException(PlatformMethodException::Kind::error, m_channel.name(),
                                      method, response.error().code, response.error().message);
    case engine::MethodResponse::Kind::NotImplemented:
        break;
    }
    throw PlatformMethodException(PlatformMethodException::Kind::notImplemented, m_channel.name(),
                                  method);
}

void EngineMethodChannel::setMethodCallHandler(CallHandler handler)
{
    if (!handler) {
        m_channel.setMethodCallHandler({});
        return;
    }
    m_channel.setMethodCallHandler(
        [handler = std::move(handler)](const engine::MethodCall &call, engine::MethodReply reply) {
            try {
                reply(engine::MethodResponse::success(handler(call.method, call.arguments)));
            } catch (const std::exception &error) {
                reply(engine::MethodResponse::error(QStringLiteral("error"),
                                                    QString::fromUtf8(error.what())));
            }
        });
}

} // namespace velmo
