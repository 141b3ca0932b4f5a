#pragma once

// The player's loop state for one transcript, so that it opens again in the loop it was left
// in. Mode names are carried as text; the loop logic decides whether it knows them.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>

#include <optional>

namespace velmo {

struct TranscriptLoopSnapshot
{
    QString playLoopMode;
    QString basePlayLoopMode = QStringLiteral("none");
    qint64 currentSentenceIndex = 0;
    qint64 singleSentenceLoopPlayedCount = 0;
    std::optional<qint64> singleSentenceLoopTargetCount;
    qint64 singleSentenceLoopIntervalSeconds = 0;
    std::optional<qint64> singleSentenceIndex;
    std::optional<qint64> fullLoopTargetCount;
    qint64 fullLoopPlayedCount = 0;
    std::optional<qint64> abLoopBeginSentenceId;
    std::optional<qint64> abLoopEndSentenceId;
    std::optional<double> abLoopBeginTimeMs;
    std::optional<double> abLoopEndTimeMs;
    std::optional<qint64> abLoopTargetCount;
    qint64 abLoopPlayedCount = 0;
    std::optional<qint64> currentSegmentId;
    bool isSegmentMode = false;

    bool operator==(const TranscriptLoopSnapshot &) const = default;
    static TranscriptLoopSnapshot fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptLoopSnapshot &record, size_t seed = 0) noexcept;

} // namespace velmo
