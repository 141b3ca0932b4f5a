#include "shared/models/announcement/announcement.h"

#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"
#include <QUrl>

namespace velmo {

bool AnnouncementCta::isOpenable() const
{
    if (type != urlType())
        return true;
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

AnnouncementCta AnnouncementCta::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "AnnouncementCta");
    AnnouncementCta cta;
    cta.type = in.required<QString>("type");
    cta.value = in.required<QString>("value");
    return cta;
}

json::Object AnnouncementCta::toJson() const
{
    json::ObjectWriter out;
    out.set("type", type).set("value", value);
    return out.take();
}

QString AnnouncementCta::toString() const
{
    return RecordText("AnnouncementCta").field("type", type).field("value", value).take();
}

Announcement Announcement::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Announcement");
    Announcement announcement;
    announcement.id = in.required<qint64>("id");
    announcement.key = in.required<QString>("key");
    announcement.priority = in.required<qint64>("priority");
    announcement.title = in.required<QString>("title");
    announcement.body = in.required<QString>("body");
    announcement.ctaLabel = in.optional<QString>("ctaLabel");
    announcement.cta = in.optional<AnnouncementCta>("cta");
    if (announcement.cta && !announcement.cta->isOpenable())
        announcement.cta.reset();
    announcement.imageUrl = in.optional<QString>("imageUrl");
    return announcement;
}

json::Object Announcement::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("key", key)
        .set("priority", priority)
        .set("title", title)
        .set("body", body)
        .set("ctaLabel", ctaLabel)
        .set("cta", cta)
        .set("imageUrl", imageUrl);
    return out.take();
}

QString Announcement::toString() const
{
    return RecordText("Announcement")
        .field("id", id)
        .field("key", key)
        .field("priority", priority)
        .field("title", title)
        .field("body", body)
        .field("ctaLabel", ctaLabel)
        .field("cta", cta)
        .field("imageUrl", imageUrl)
        .take();
}

VELMO_RECORD_HASH(AnnouncementCta)
VELMO_RECORD_HASH(Announcement)

} // namespace velmo
