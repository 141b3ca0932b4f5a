#pragma once

// The server's switches for the features of this distribution channel: entries hidden from the
// home screen and the import guides, and the three analytics switches.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QStringList>

#include <optional>

namespace velmo {

struct ChannelFlags
{
    // Platforms whose cloud backup is hidden; none leaves the choice to the reader's own list.
    std::optional<QStringList> hiddenCloudBackupPlatforms;
    // Removes the YouTube subscription sync from the home import shortcuts.
    bool hideYoutubeSync = false;
    // Platforms the link-import guide and the link inputs do not offer.
    QStringList hiddenLinkImportPlatforms;
    bool enablePosthogLifecycleEvents = false;
    bool enablePosthogScreenEvents = false;
    bool enablePosthogRageclickEvents = false;
    // Carried along; nothing on this platform acts on it.
    bool disableMediaKitAndroidAudiotrack = false;

    bool operator==(const ChannelFlags &) const = default;
    // A missing or null member takes the default above. The two lists keep only the text
    // elements of their arrays; a member of another kind throws json::TypeError.
    static ChannelFlags fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ChannelFlags &record, size_t seed = 0) noexcept;

} // namespace velmo
