#include "features/notifications/native_push.h"

#include <QVariantMap>

namespace velmo {

namespace {

QVariantMap registerArguments(const QString &accountId)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("requestPermission"), false);
    arguments.insert(QStringLiteral("accountId"), accountId);
    return arguments;
}

std::optional<QString> channelOf(const QVariant &answer)
{
    if (!answer.isValid() || answer.isNull())
        return std::nullopt;
    return answer.toString();
}

std::optional<NativePushRegistration> registrationOf(const QVariant &answer)
{
    const QVariantMap map = answer.toMap();
    const QVariant authorized = map.value(QStringLiteral("authorized"));
    if (authorized.metaType() != QMetaType::fromType<bool>() || !authorized.toBool())
        return std::nullopt;
    NativePushRegistration registration;
    registration.channel =
        channelOf(map.value(QStringLiteral("channel"))).value_or(QStringLiteral("apns"));
    registration.environment = map.value(QStringLiteral("environment")).toString();
    registration.token = map.value(QStringLiteral("token")).toString();
    return registration;
}

bool flagOf(const QVariant &answer)
{
    return answer.metaType() == QMetaType::fromType<bool>() && answer.toBool();
}

QString methodConfiguredChannel()
{
    return QStringLiteral("configuredChannel");
}

QString methodRegister()
{
    return QStringLiteral("register");
}

QString methodTakeOpened()
{
    return QStringLiteral("takeOpened");
}

} // namespace

QCoro::Task<QVariant> NativePush::call(QString method, QVariant arguments)
{
    if (!m_channel)
        throw PlatformMethodException(PlatformMethodException::Kind::notImplemented, channelName(),
                                      std::move(method));
    co_return co_await m_channel->invokeMethod(std::move(method), std::move(arguments));
}

QCoro::Task<std::optional<QString>> NativePush::configuredChannel()
{
    const QVariant answer = co_await call(methodConfiguredChannel());
    co_return channelOf(answer);
}

QCoro::Task<std::optional<NativePushRegistration>> NativePush::registerDevice(QString accountId)
{
    const QVariant answer = co_await call(methodRegister(), registerArguments(accountId));
    co_return registrationOf(answer);
}

QCoro::Task<bool> NativePush::takeOpened()
{
    const QVariant answer = co_await call(methodTakeOpened());
    co_return flagOf(answer);
}

QCoro::Task<void> NativePush::confirmRegistration(QString, QString, QString)
{
    co_return;
}

QCoro::Task<void> NativePush::rollbackRegistration(QString, QString, QString)
{
    co_return;
}

QCoro::Task<void> NativePush::deactivate()
{
    co_return;
}

void NativePush::dispose()
{
    if (m_channel)
        m_channel->setMethodCallHandler({});
}

} // namespace velmo
