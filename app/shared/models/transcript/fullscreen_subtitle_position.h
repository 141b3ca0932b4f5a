#pragma once

// Where the subtitle block sits over full-screen video, in alignment coordinates (-1 left or
// top, 0 centre, 1 right or bottom), and whether the server still lacks a local change.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QPointF>
#include <QString>

namespace velmo {

struct FullscreenSubtitlePosition
{
    double x = 0;
    double y = 0;
    bool pendingSync = false;

    // The alignment point (x, y) with which the full-screen view places the subtitle.
    QPointF alignment() const { return {x, y}; }

    bool operator==(const FullscreenSubtitlePosition &) const = default;
    // `x` and `y` any JSON numbers, `pendingSync` a boolean or absent; values are not clamped.
    static FullscreenSubtitlePosition fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const FullscreenSubtitlePosition &record, size_t seed = 0) noexcept;

} // namespace velmo
