#include "shared/models/config/channel_flags.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

namespace {

// The text elements of an array member; none when the member is absent or null.
std::optional<QStringList> textElements(const json::ObjectReader &in, std::string_view key)
{
    const json::Value *member = in.find(key);
    if (!member)
        return std::nullopt;
    if (!member->is_array())
        json::throwTypeError(key, "list", *member);
    QStringList texts;
    for (const json::Value &element : member->get_array()) {
        if (element.is_string())
            texts.append(json::toQString(element.get_string()));
    }
    return texts;
}

} // namespace

ChannelFlags ChannelFlags::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ChannelFlags");
    ChannelFlags flags;
    flags.hiddenCloudBackupPlatforms = textElements(in, "hiddenCloudBackupPlatforms");
    flags.hideYoutubeSync = in.valueOr<bool>("hideYoutubeSync", false);
    flags.hiddenLinkImportPlatforms =
        textElements(in, "hiddenLinkImportPlatforms").value_or(QStringList());
    flags.enablePosthogLifecycleEvents = in.valueOr<bool>("enablePosthogLifecycleEvents", false);
    flags.enablePosthogScreenEvents = in.valueOr<bool>("enablePosthogScreenEvents", false);
    flags.enablePosthogRageclickEvents = in.valueOr<bool>("enablePosthogRageclickEvents", false);
    flags.disableMediaKitAndroidAudiotrack =
        in.valueOr<bool>("disableMediaKitAndroidAudiotrack", false);
    return flags;
}

json::Object ChannelFlags::toJson() const
{
    json::ObjectWriter out;
    out.set("hiddenCloudBackupPlatforms", hiddenCloudBackupPlatforms)
        .set("hideYoutubeSync", hideYoutubeSync)
        .set("hiddenLinkImportPlatforms", hiddenLinkImportPlatforms)
        .set("enablePosthogLifecycleEvents", enablePosthogLifecycleEvents)
        .set("enablePosthogScreenEvents", enablePosthogScreenEvents)
        .set("enablePosthogRageclickEvents", enablePosthogRageclickEvents)
        .set("disableMediaKitAndroidAudiotrack", disableMediaKitAndroidAudiotrack);
    return out.take();
}

QString ChannelFlags::toString() const
{
    return RecordText("ChannelFlags")
        .field("hiddenCloudBackupPlatforms", hiddenCloudBackupPlatforms)
        .field("hideYoutubeSync", hideYoutubeSync)
        .field("hiddenLinkImportPlatforms", hiddenLinkImportPlatforms)
        .field("enablePosthogLifecycleEvents", enablePosthogLifecycleEvents)
        .field("enablePosthogScreenEvents", enablePosthogScreenEvents)
        .field("enablePosthogRageclickEvents", enablePosthogRageclickEvents)
        .field("disableMediaKitAndroidAudiotrack", disableMediaKitAndroidAudiotrack)
        .take();
}

size_t qHash(const ChannelFlags &record, size_t seed) noexcept
{
    return hashValues(seed, record.hiddenCloudBackupPlatforms, record.hideYoutubeSync,
                      record.hiddenLinkImportPlatforms, record.enablePosthogLifecycleEvents,
                      record.enablePosthogScreenEvents, record.enablePosthogRageclickEvents,
                      record.disableMediaKitAndroidAudiotrack);
}

} // namespace velmo
