#include "core/services/platform_method_channel.h"

namespace velmo {

namespace {

std::string describe(PlatformMethodException::Kind kind, const QString &channel,
                     const QString &method, const QString &code, const QString &message)
{
    if (kind == PlatformMethodException::Kind::notImplemented)
        return QStringLiteral("MissingPluginException(No implementation found for method %1 on "
                              "channel %2)")
            .arg(method, channel)
            .toStdString();
    return QStringLiteral("PlatformException(%1, %2)").arg(code, message).toStdString();
}

} // namespace

PlatformMethodException::PlatformMethodException(Kind kind, QString channel, QString method,
                                                 QString code, QString message)
    : std::runtime_error(describe(kind, channel, method, code, message))
    , m_kind(kind)
    , m_channel(std::move(channel))
    , m_method(std::move(method))
    , m_code(std::move(code))
    , m_message(std::move(message))
{}

QCoro::Task<QVariant> UnansweredMethodChannel::invokeMethod(QString method, QVariant)
{
    throw PlatformMethodException(PlatformMethodException::Kind::notImplemented, m_name,
                                  std::move(method));
    co_return QVariant();
}

} // namespace velmo
