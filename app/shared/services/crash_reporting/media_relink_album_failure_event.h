#pragma once

// The report sent when relinking a moved media file from the album fails
// ("media_relink_album_failed") leaves the device with its own context and tags and only the
// album-pick steps among its breadcrumbs.

#include "shared/services/crash_reporting/crash_event.h"

#include <optional>

namespace velmo {

// The formatted message of every album relink failure report.
inline constexpr char kMediaRelinkAlbumFailureMessage[] = "media_relink_album_failed";
// The tag in square brackets in front of the relink flow's album-pick log lines:
// "[MediaRelink] media_relink_pick_album_done transcriptId=42 mounted=true hasFiles=false".
inline constexpr char kMediaRelinkLogTag[] = "MediaRelink";

// A new event for an album relink failure report; none for any other event. The copy keeps the
// identity fields, the message and the fingerprint, the contexts app, device, os, runtimes and
// media_relink, the user's id, the tags media_relink.error_code and media_relink.stage, and the
// album-pick breadcrumbs rewritten to their step and fields (category "media_relink.album",
// level debug); every other breadcrumb and field is left out.
std::optional<CrashEvent> sanitizeMediaRelinkAlbumFailureEvent(const CrashEvent &event);

} // namespace velmo
