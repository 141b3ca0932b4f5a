#include "features/notifications/notification_repository.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

namespace velmo {

namespace notification_detail {

// The preferences answer with the channels the server can deliver on.
struct PreferencesAnswer
{
    ReminderPreferences preferences;
    QStringList channels;
};

} // namespace notification_detail

namespace {

using notification_detail::PreferencesAnswer;

ApiParse<PreferencesAnswer> preferencesParse()
{
    return [](const json::Value &data) {
        const json::ObjectReader in(data, "ReminderPreferences");
        return PreferencesAnswer{
            ReminderPreferences::fromJson(data),
            in.optional<QList<QString>>("channels")
                .value_or(QStringList{NotificationRepository::defaultChannel()})};
    };
}

RequestBody jsonRequest(json::Object body)
{
    return RequestBody::fromJson(json::Value(std::move(body)));
}

GetOptions preferencesOptions(const QString &channel, const CancelToken &token)
{
    GetOptions options;
    options.queryParameters["channel"] = json::toValue(channel);
    options.cancelToken = token;
    return options;
}

PatchOptions contextOptions(const ReminderPreferences &context, const CancelToken &token)
{
    json::Object body;
    body["accountId"] = json::toValue(context.userId);
    body["timezone"] = json::toValue(context.timezone);
    body["locale"] = json::toValue(context.locale);
    PatchOptions options;
    options.data = jsonRequest(std::move(body));
    options.cancelToken = token;
    return options;
}

RequestBody deviceBody(const QString &channel, const QString &environment, const QString &token,
                       const QString &accountId)
{
    json::Object body;
    body["accountId"] = json::toValue(accountId);
    body["channel"] = json::toValue(channel);
    body["token"] = json::toValue(token);
    body["environment"] = json::toValue(environment);
    return jsonRequest(std::move(body));
}

DeleteOptions unregisterOptions(const QString &accountId, const CancelToken &token)
{
    DeleteOptions options;
    options.queryParameters["accountId"] = json::toValue(accountId);
    options.cancelToken = token;
    return options;
}

template<typename T>
T orThrow(const ApiResult<T> &result, const CancelToken &token, const char *message)
{
    throwIfCancelled(token);
    if (result.isFailure())
        throw PlainException(QString::fromLatin1(message));
    return result.data();
}

} // namespace

QCoro::Task<ReminderPreferences> NotificationRepository::preferences(std::optional<QString> channel,
                                                                     CancelToken cancelToken)
{
    const QString asked = channel.value_or(defaultChannel());
    const ApiResult<PreferencesAnswer> result = co_await client().get<PreferencesAnswer>(
        path(u"/preferences"), preferencesParse(), preferencesOptions(asked, cancelToken));
    PreferencesAnswer answer = orThrow(result, cancelToken, "Notifications unavailable");
    answer.preferences.available = answer.preferences.available && answer.channels.contains(asked);
    co_return answer.preferences;
}

QCoro::Task<ReminderPreferences> NotificationRepository::updateContext(ReminderPreferences context,
                                                                       CancelToken cancelToken)
{
    const ApiResult<bool> result = co_await client().patch<bool>(
        path(u"/context"), parse::constantTrue(), contextOptions(context, cancelToken));
    orThrow(result, cancelToken, "Could not update timezone");
    co_return context;
}

QCoro::Task<void> NotificationRepository::registerDevice(QString channel, QString environment,
                                                         QString token, QString accountId,
                                                         CancelToken cancelToken)
{
    const ApiResult<bool> result = co_await client().put<bool>(
        path(u"/device"), deviceBody(channel, environment, token, accountId), parse::constantTrue(),
        cancelToken);
    orThrow(result, cancelToken, "Could not register notifications");
}

QCoro::Task<void> NotificationRepository::unregisterDevice(QString accountId,
                                                           CancelToken cancelToken)
{
    const ApiResult<bool> result = co_await client().deleteResource<bool>(
        path(u"/device"), parse::constantTrue(), unregisterOptions(accountId, cancelToken));
    orThrow(result, cancelToken, "Could not unregister notifications");
}

} // namespace velmo
