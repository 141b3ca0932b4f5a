#pragma once

// The learner's understanding state of one sentence: whether it is marked as not understood,
// how often it was marked, unmarked and helped by the AI, and when. The server keeps one per
// user and sentence; a state made on this device before the server answered carries the negated
// sentence id and an empty user id.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"

#include <QString>
#include <optional>

namespace velmo {

// What the learner did with a sentence, as an understanding event reports it.
enum class SentenceUnderstandingEventType {
    markNotUnderstood,
    unmarkNotUnderstood,
    aiHelpOpened,
    aiHelpReplayed,
    aiHelpCompleted,
    markUnderstoodAfterHelp,
};
// Wire names "mark_not_understood", "unmark_not_understood", "ai_help_opened",
// "ai_help_replayed", "ai_help_completed", "mark_understood_after_help".
const json::EnumCodec<SentenceUnderstandingEventType> &sentenceUnderstandingEventTypeCodec();

// The study mode in which an understanding event happened.
enum class SentenceUnderstandingSource { hiddenSubtitle, dorvekBlindListening };
// Wire names "hidden_subtitle", "dorvek_blind_listening".
const json::EnumCodec<SentenceUnderstandingSource> &sentenceUnderstandingSourceCodec();

struct SentenceUnderstandingStateRecord
{
    qint64 id = 0;
    QString userId;
    qint64 transcriptId = 0;
    qint64 sentenceId = 0;
    std::optional<qint64> transcriptSegmentId;
    bool isNotUnderstood = false;
    std::optional<DateTime> firstMarkedAt;
    std::optional<DateTime> lastMarkedAt;
    std::optional<DateTime> lastUnmarkedAt;
    qint64 markCount = 0;
    qint64 unmarkCount = 0;
    qint64 aiHelpOpenCount = 0;
    // The last understanding event the server applied.
    std::optional<qint64> lastEventId;
    std::optional<DateTime> updatedAt;

    bool operator==(const SentenceUnderstandingStateRecord &) const = default;
    static SentenceUnderstandingStateRecord fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentenceUnderstandingStateRecord &record, size_t seed = 0) noexcept;

} // namespace velmo
