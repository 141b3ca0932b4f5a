#include "shared/models/announcement/changelog.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

ChangelogSection ChangelogSection::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ChangelogSection");
    ChangelogSection section;
    section.title = in.required<QString>("title");
    section.items = in.valueOr<QStringList>("items", {});
    section.type = in.optional<QString>("type");
    return section;
}

json::Object ChangelogSection::toJson() const
{
    json::ObjectWriter out;
    out.set("title", title).set("items", items).set("type", type);
    return out.take();
}

QString ChangelogSection::toString() const
{
    return RecordText("ChangelogSection")
        .field("title", title)
        .field("items", items)
        .field("type", type)
        .take();
}

Changelog Changelog::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Changelog");
    Changelog changelog;
    changelog.appVersion = in.required<QString>("appVersion");
    changelog.changelogs = in.valueOr<QStringList>("changelogs", {});
    changelog.changelogSections = in.valueOr<QList<ChangelogSection>>("changelogSections", {});
    changelog.forceUpdate = in.valueOr<bool>("forceUpdate", false);
    return changelog;
}

json::Object Changelog::toJson() const
{
    json::ObjectWriter out;
    out.set("appVersion", appVersion)
        .set("changelogs", changelogs)
        .set("changelogSections", changelogSections)
        .set("forceUpdate", forceUpdate);
    return out.take();
}

QString Changelog::toString() const
{
    return RecordText("Changelog")
        .field("appVersion", appVersion)
        .field("changelogs", changelogs)
        .field("changelogSections", changelogSections)
        .field("forceUpdate", forceUpdate)
        .take();
}

VELMO_RECORD_HASH(ChangelogSection)
VELMO_RECORD_HASH(Changelog)

} // namespace velmo
