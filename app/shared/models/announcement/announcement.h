#pragma once

// A notice from the server's active announcements, shown once per run in a dialog, with an
// optional call to action.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>
#include <optional>

namespace velmo {

struct AnnouncementCta
{
    static QString urlType() { return QStringLiteral("url"); }
    static QString routeType() { return QStringLiteral("route"); }

    // "url" opens `value` in an outside application; "route" opens it in the application, as a
    // path when it begins with "/" and otherwise as a route name.
    QString type;
    QString value;

    // False for a "url" action whose value is not an absolute http or https address: such a
    // link is never handed to the system to open.
    bool isOpenable() const;

    bool operator==(const AnnouncementCta &) const = default;
    static AnnouncementCta fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const AnnouncementCta &record, size_t seed = 0) noexcept;

struct Announcement
{
    // Marks the announcement as shown during the run and names it when it is dismissed.
    qint64 id = 0;
    // Sent with its usage events; "announcement_" + key is the source of a route opened from it.
    QString key;
    qint64 priority = 0;
    QString title;
    QString body;
    // The dialog offers the action only when this is not empty and `cta` is present.
    std::optional<QString> ctaLabel;
    // Absent for an announcement without an action, and for one whose link cannot be opened.
    std::optional<AnnouncementCta> cta;
    std::optional<QString> imageUrl;

    bool operator==(const Announcement &) const = default;
    static Announcement fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Announcement &record, size_t seed = 0) noexcept;

} // namespace velmo
