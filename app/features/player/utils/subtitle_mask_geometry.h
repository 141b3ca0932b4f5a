#pragma once

// Keeping subtitle masks inside the video surface, and moving, resizing, centring and offsetting
// them. Masks are in surface coordinates (logical pixels, origin at the bottom-left corner, y up);
// gesture deltas are screen pixels (y down). A viewport whose side is zero, negative, infinite or
// not a number is not valid: the operations then hand their mask back unchanged.

#include "features/player/models/subtitle_mask_session.h"
#include "shared/models/transcript/transcript.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace velmo {

// The edge a resize gesture moves; `none` drags the whole mask.
enum class ResizeHandle { none, left, right, top, bottom };

class SubtitleMaskGeometry
{
public:
    static constexpr double kMinWidth = 50;
    static constexpr double kMinHeight = 30;
    static constexpr double kMaxResizeHeight = 300;
    static constexpr double kDefaultWidthFraction = 0.1;
    static constexpr double kDefaultHeight = 50;
    static constexpr double kAddedOffset = 12;
    static constexpr double kScreenRectMargin = 20;

    static bool hasValidViewport(QSizeF viewport);
    static SubtitleMask clampToViewport(const SubtitleMask &mask, QSizeF viewport);
    // The default mask: a tenth of the width (50 to the full width), 50 high, centred.
    static std::optional<SubtitleMask> centered(QSizeF viewport);
    // A newly added mask: 12 to the right of and 12 above the given one.
    static SubtitleMask offset(const SubtitleMask &mask, QSizeF viewport);
    static SubtitleMask drag(const SubtitleMask &mask, QPointF delta, QSizeF viewport);
    static SubtitleMask resize(const SubtitleMask &mask, QPointF delta, ResizeHandle handle,
                               QSizeF viewport);
    // The mask's screen rectangle grown by 20 on each side; origin is the viewport's top-left
    // corner on screen.
    static QRectF screenRect(const SubtitleMask &mask, QSizeF viewport, QPointF origin);
};

// A transcript's masks sorted by `order`, renumbered 0, 1, ...; none for no or an empty list.
std::optional<QList<SubtitleMask>>
sortedSubtitleMasks(const std::optional<QList<SubtitleMask>> &masks);

// The masks of a mode fitted to the viewport and numbered by position; without masks the
// centred default mask, or nothing for a viewport that is not valid.
QList<SubtitleMask> subtitleMasksForViewport(const SubtitleMaskSession &session,
                                             SubtitleMaskMode mode, QSizeF viewport);

// The mode's own list when it has masks, else the list above.
QList<SubtitleMask> storedOrDefaultSubtitleMasks(const SubtitleMaskSession &session,
                                                 SubtitleMaskMode mode, QSizeF viewport);

} // namespace velmo
