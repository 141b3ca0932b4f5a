#pragma once

// The records of the daily reminders: the server's view of the user's reminder settings
// (ReminderPreferences), and the state of the reminder holder (ReminderState, not persisted).

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace velmo {

struct ReminderPreferences
{
    // The account the preferences belong to.
    QString userId;
    // The IANA time-zone name the server uses for the user.
    QString timezone;
    // The locale tag the server writes reminders in.
    QString locale = QStringLiteral("zh");
    // Reminders can be delivered to this device.
    bool available = false;
    // The user wants the daily learning reminder.
    bool dailyLearning = false;
    // The minute of the day the server expects to remind at; carried, not used.
    std::optional<int> predictedMinute;

    bool operator==(const ReminderPreferences &) const = default;

    // "userId" and "timezone" are required; the others fall back to their defaults when absent.
    static ReminderPreferences fromJson(const json::Value &value);
    // All six keys, "predictedMinute" null when absent.
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReminderPreferences &record, size_t seed = 0) noexcept;

struct ReminderState
{
    std::optional<ReminderPreferences> preferences;
    // A refresh is running.
    bool busy = false;
    // The last refresh failed.
    bool failed = false;
    // The device gave no push registration for the account.
    bool permissionDenied = false;
    // How many times the application was opened from a reminder in this run.
    int opened = 0;

    bool operator==(const ReminderState &) const = default;
    QString toString() const;
};

size_t qHash(const ReminderState &record, size_t seed = 0) noexcept;

} // namespace velmo
