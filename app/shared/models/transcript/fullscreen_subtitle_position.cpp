#include "shared/models/transcript/fullscreen_subtitle_position.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

FullscreenSubtitlePosition FullscreenSubtitlePosition::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "FullscreenSubtitlePosition");
    FullscreenSubtitlePosition position;
    position.x = in.required<double>("x");
    position.y = in.required<double>("y");
    position.pendingSync = in.valueOr<bool>("pendingSync", false);
    return position;
}

json::Object FullscreenSubtitlePosition::toJson() const
{
    json::ObjectWriter out;
    out.set("x", x).set("y", y).set("pendingSync", pendingSync);
    return out.take();
}

QString FullscreenSubtitlePosition::toString() const
{
    return RecordText("FullscreenSubtitlePosition")
        .field("x", x)
        .field("y", y)
        .field("pendingSync", pendingSync)
        .take();
}

VELMO_RECORD_HASH(FullscreenSubtitlePosition)

} // namespace velmo
