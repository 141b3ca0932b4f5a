#pragma once

// The part of a media item to transcribe, in whole milliseconds from the media's start, and the
// range chooser's selection of a range within the media's total length.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>

namespace velmo {

struct TranscriptionRange
{
    qint64 startMs = 0;
    qint64 endMs = 0;

    // The range fitted to media of `totalMs`: the same start and the end cut to the media's end.
    // A range that starts outside the media, is empty or reversed, or ends more than a second
    // past the media's end throws DataFormatException "Invalid transcription range".
    TranscriptionRange fitToMediaDuration(qint64 totalMs) const;

    bool operator==(const TranscriptionRange &) const = default;
    static TranscriptionRange fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptionRange &record, size_t seed = 0) noexcept;

struct TranscriptionRangeSelection
{
    TranscriptionRange range;
    qint64 totalMs = 0;

    // The range covers the whole media: from 0 to `totalMs`.
    bool isFullRange() const { return range.startMs == 0 && range.endMs == totalMs; }

    bool operator==(const TranscriptionRangeSelection &) const = default;
};

size_t qHash(const TranscriptionRangeSelection &record, size_t seed = 0) noexcept;

} // namespace velmo
