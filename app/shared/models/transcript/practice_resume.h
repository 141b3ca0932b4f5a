#pragma once

// Where segment practice resumes: the segment and step, and within the step the media position,
// the vocabulary card or the sentence reached. The empty cursor (practice off, nothing else)
// stands in when the server has none.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "shared/models/transcript/practice.h"

#include <optional>

namespace velmo {

struct PracticeResumeCursor
{
    bool practiceActive = false;
    std::optional<qint64> segmentId;
    // An unknown step name reads as no step; the rest of the cursor is still read.
    std::optional<PracticeProgressStep> step;
    std::optional<qint64> positionMs;
    std::optional<qint64> vocabularyId;
    std::optional<qint64> sentenceId;

    bool operator==(const PracticeResumeCursor &) const = default;
    static PracticeResumeCursor fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const PracticeResumeCursor &record, size_t seed = 0) noexcept;

} // namespace velmo
