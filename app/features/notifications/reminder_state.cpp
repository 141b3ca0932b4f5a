#include "features/notifications/reminder_state.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"

namespace velmo {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

VELMO_RECORD_HASH(ReminderPreferences)
VELMO_RECORD_HASH(ReminderState)

ReminderPreferences ReminderPreferences::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReminderPreferences");
    ReminderPreferences preferences;
    preferences.userId = in.required<QString>("userId");
    preferences.timezone = in.required<QString>("timezone");
    preferences.locale = in.valueOr<QString>("locale", preferences.locale);
    preferences.available = in.valueOr<bool>("available", false);
    preferences.dailyLearning = in.valueOr<bool>("dailyLearning", false);
    preferences.predictedMinute = in.optional<int>("predictedMinute");
    return preferences;
}

json::Object ReminderPreferences::toJson() const
{
    json::ObjectWriter out;
    out.set("userId", userId)
        .set("timezone", timezone)
        .set("locale", locale)
        .set("available", available)
        .set("dailyLearning", dailyLearning);
    json::Object object = out.take();
    if (predictedMinute)
        object["predictedMinute"] = *predictedMinute;
    else
        object["predictedMinute"] = nullptr;
    return object;
}

QString ReminderPreferences::toString() const
{
    return QStringLiteral("ReminderPreferences(userId: %1, timezone: %2, locale: %3, available: "
                          "%4, dailyLearning: %5, predictedMinute: %6)")
        .arg(userId, timezone, locale, flag(available), flag(dailyLearning),
             predictedMinute ? QString::number(*predictedMinute) : QStringLiteral("null"));
}

QString ReminderState::toString() const
{
    return QStringLiteral("ReminderState(preferences: %1, busy: %2, failed: %3, "
                          "permissionDenied: %4, opened: %5)")
        .arg(preferences ? preferences->toString() : QStringLiteral("null"), flag(busy),
             flag(failed), flag(permissionDenied))
        .arg(opened);
}

} // namespace velmo
