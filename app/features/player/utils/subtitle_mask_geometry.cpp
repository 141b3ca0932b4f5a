#include "features/player/utils/subtitle_mask_geometry.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// Clamps to lo..hi; a range that ends before it starts gives its lower end, as a clamp that
// never fails would.
double clampTo(double value, double lo, double hi)
{
    return std::max(lo, std::min(value, hi));
}

} // namespace

bool SubtitleMaskGeometry::hasValidViewport(QSizeF viewport)
{
    return std::isfinite(viewport.width()) && std::isfinite(viewport.height()) &&
           viewport.width() > 0 && viewport.height() > 0;
}

SubtitleMask SubtitleMaskGeometry::clampToViewport(const SubtitleMask &mask, QSizeF viewport)
{
    if (!hasValidViewport(viewport))
        return mask;
    const double w = viewport.width();
    const double h = viewport.height();
    SubtitleMask out = mask;
    out.width = mask.width <= 0 ? w : clampTo(mask.width, std::min(kMinWidth, w), w);
    out.height = clampTo(mask.height, std::min(kMinHeight, h), h);
    out.left = clampTo(mask.left, 0, std::max(0.0, w - out.width));
    out.bottom = clampTo(mask.bottom, 0, std::max(0.0, h - out.height));
    return out;
}

std::optional<SubtitleMask> SubtitleMaskGeometry::centered(QSizeF viewport)
{
    if (!hasValidViewport(viewport))
        return std::nullopt;
    const double w = viewport.width();
    const double h = viewport.height();
    SubtitleMask mask;
    mask.width = std::min(w, std::max(kMinWidth, kDefaultWidthFraction * w));
    mask.height = h > kDefaultHeight ? kDefaultHeight : h;
    mask.left = (w - mask.width) / 2;
    mask.bottom = (h - mask.height) / 2;
    mask.order = 0;
    return mask;
}

SubtitleMask SubtitleMaskGeometry::offset(const SubtitleMask &mask, QSizeF viewport)
{
    SubtitleMask moved = clampToViewport(mask, viewport);
    moved.left += kAddedOffset;
    moved.bottom += kAddedOffset;
    return clampToViewport(moved, viewport);
}

SubtitleMask SubtitleMaskGeometry::drag(const SubtitleMask &mask, QPointF delta, QSizeF viewport)
{
    SubtitleMask moved = clampToViewport(mask, viewport);
    moved.left += delta.x();
    moved.bottom -= delta.y();
    return clampToViewport(moved, viewport);
}

SubtitleMask SubtitleMaskGeometry::resize(const SubtitleMask &mask, QPointF delta,
                                          ResizeHandle handle, QSizeF viewport)
{
    if (!hasValidViewport(viewport))
        return mask;
    if (handle == ResizeHandle::none)
        return drag(mask, delta, viewport);
    const double w = viewport.width();
    const double h = viewport.height();
    const SubtitleMask m = clampToViewport(mask, viewport);
    const double minW = std::min(kMinWidth, w);
    const double minH = std::min(kMinHeight, h);
    const double maxH = std::min(kMaxResizeHeight, h);
    SubtitleMask out = m;
    switch (handle) {
    case ResizeHandle::left: {
        out.left = clampTo(m.left + delta.x(), 0, m.left + m.width - minW);
        out.width = m.left + m.width - out.left;
        break;
    }
    case ResizeHandle::right:
        out.width = clampTo(m.width + delta.x(), minW, w - m.left);
        break;
    case ResizeHandle::top: {
        const double edge = h - m.bottom;
        const double top =
            clampTo(edge - m.height + delta.y(), std::max(0.0, edge - maxH), edge - minH);
        out.height = edge - top;
        break;
    }
    case ResizeHandle::bottom:
        out.height = clampTo(m.height + delta.y(), minH, std::min(maxH, m.bottom + m.height));
        out.bottom = m.bottom + m.height - out.height;
        break;
    case ResizeHandle::none:
        break;
    }
    return clampToViewport(out, viewport);
}

QRectF SubtitleMaskGeometry::screenRect(const SubtitleMask &mask, QSizeF viewport, QPointF origin)
{
    const SubtitleMask m = clampToViewport(mask, viewport);
    const double left = origin.x() + m.left - kScreenRectMargin;
    const double top = origin.y() + viewport.height() - m.bottom - m.height - kScreenRectMargin;
    return QRectF(left, top, m.width + 2 * kScreenRectMargin, m.height + 2 * kScreenRectMargin);
}

std::optional<QList<SubtitleMask>>
sortedSubtitleMasks(const std::optional<QList<SubtitleMask>> &masks)
{
    if (!masks || masks->isEmpty())
        return std::nullopt;
    QList<SubtitleMask> sorted = *masks;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const SubtitleMask &a, const SubtitleMask &b) { return a.order < b.order; });
    for (qsizetype i = 0; i < sorted.size(); ++i)
        sorted[i].order = i;
    return sorted;
}

QList<SubtitleMask> subtitleMasksForViewport(const SubtitleMaskSession &session,
                                             SubtitleMaskMode mode, QSizeF viewport)
{
    const std::optional<QList<SubtitleMask>> &masks = session.masksOf(mode);
    if (masks && !masks->isEmpty()) {
        QList<SubtitleMask> fitted;
        fitted.reserve(masks->size());
        for (qsizetype i = 0; i < masks->size(); ++i) {
            SubtitleMask mask = masks->at(i);
            mask.order = i;
            fitted.append(SubtitleMaskGeometry::clampToViewport(mask, viewport));
        }
        return fitted;
    }
    if (const std::optional<SubtitleMask> mask = SubtitleMaskGeometry::centered(viewport))
        return {*mask};
    return {};
}

QList<SubtitleMask> storedOrDefaultSubtitleMasks(const SubtitleMaskSession &session,
                                                 SubtitleMaskMode mode, QSizeF viewport)
{
    const std::optional<QList<SubtitleMask>> &masks = session.masksOf(mode);
    if (masks && !masks->isEmpty())
        return *masks;
    return subtitleMasksForViewport(session, mode, viewport);
}

} // namespace velmo
