#include "shared/models/announcement/app_version_info.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

AppVersionInfo AppVersionInfo::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "AppVersionInfo");
    AppVersionInfo info;
    info.latestVersion = in.required<QString>("latestVersion");
    info.currentVersion = in.required<QString>("currentVersion");
    info.needUpdate = in.required<bool>("needUpdate");
    info.forceUpdate = in.valueOr<bool>("forceUpdate", false);
    info.features = in.valueOr<QStringList>("features", {});
    info.changelogSections = in.valueOr<QList<ChangelogSection>>("changelogSections", {});
    info.iosDownloadUrl = in.optional<QString>("iosDownloadUrl");
    info.androidDownloadUrl = in.optional<QString>("androidDownloadUrl");
    info.windowsDownloadUrl = in.optional<QString>("windowsDownloadUrl");
    info.updateDescription = in.optional<QString>("updateDescription");
    return info;
}

json::Object AppVersionInfo::toJson() const
{
    json::ObjectWriter out;
    out.set("latestVersion", latestVersion)
        .set("currentVersion", currentVersion)
        .set("needUpdate", needUpdate)
        .set("forceUpdate", forceUpdate)
        .set("features", features)
        .set("changelogSections", changelogSections)
        .set("iosDownloadUrl", iosDownloadUrl)
        .set("androidDownloadUrl", androidDownloadUrl)
        .set("windowsDownloadUrl", windowsDownloadUrl)
        .set("updateDescription", updateDescription);
    return out.take();
}

QString AppVersionInfo::toString() const
{
    return RecordText("AppVersionInfo")
        .field("latestVersion", latestVersion)
        .field("currentVersion", currentVersion)
        .field("needUpdate", needUpdate)
        .field("forceUpdate", forceUpdate)
        .field("features", features)
        .field("changelogSections", changelogSections)
        .field("iosDownloadUrl", iosDownloadUrl)
        .field("androidDownloadUrl", androidDownloadUrl)
        .field("windowsDownloadUrl", windowsDownloadUrl)
        .field("updateDescription", updateDescription)
        .take();
}

VELMO_RECORD_HASH(AppVersionInfo)

} // namespace velmo
