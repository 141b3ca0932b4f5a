#pragma once

// The values that cross the playback runtime's boundary: its state, the commands it asks the
// player to carry out, the ranges it plays, the loop policies it advances and the bookkeeping
// records kept inside the state. All are immutable values compared by content; a state is cheap
// to copy because its sentence list and its two growing sets are implicitly shared.

#include "core/utils/shared_optional.h"

#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <optional>
#include <variant>

namespace velmo {

// Positions and lengths, with microsecond resolution.
using RuntimeDuration = std::chrono::microseconds;

// A duration in whole milliseconds, the remainder dropped (truncation toward zero).
constexpr qint64 wholeMilliseconds(RuntimeDuration duration)
{
    return duration.count() / 1000;
}

enum class PlaybackRuntimeContext {
    transcript,       // the transcript player
    sentencePractice, // a practice player that plays one sentence or word range at a time
};

enum class PlaybackRuntimeCompletionSource { adapterCompleted, positionBoundary };

enum class RuntimePlaybackAfterSeek { keep, pause, play };

// Why a command was issued. The value names are written into effect keys.
enum class PlaybackRuntimeCommandReason {
    abLoopReachedEnd,
    adapterSwap,
    fullLoopRestart,
    manualSeek,
    mediaCompleted,
    progressDrag,
    replaceSingleSentenceTarget,
    segmentReachedEnd,
    sentenceRangeEnded,
    singleSentenceLoopCompleted,
    singleSentenceLoopReplay,
    startTransientRange,
    tapSentence,
    transientRangeEnded,
};

enum class PlaybackRuntimeEffectType { pause, play, recordSentencePlay, seek };

QString valueName(PlaybackRuntimeContext value);
QString valueName(PlaybackRuntimeCompletionSource value);
QString valueName(RuntimePlaybackAfterSeek value);
QString valueName(PlaybackRuntimeCommandReason value);
QString valueName(PlaybackRuntimeEffectType value);

// ---- Ranges ------------------------------------------------------------------------------------

struct RuntimeSentenceRange
{
    int sentenceIndex = 0;
    std::optional<RuntimeDuration> begin;
    std::optional<RuntimeDuration> end;

    bool operator==(const RuntimeSentenceRange &) const = default;
};

size_t qHash(const RuntimeSentenceRange &record, size_t seed = 0) noexcept;

struct RuntimeWordRange
{
    int sentenceIndex = 0;
    std::optional<RuntimeDuration> begin;
    std::optional<RuntimeDuration> end;
    QString id;

    bool operator==(const RuntimeWordRange &) const = default;
};

size_t qHash(const RuntimeWordRange &record, size_t seed = 0) noexcept;

struct RuntimeAbRange
{
    RuntimeDuration begin{};
    RuntimeDuration end{};

    bool operator==(const RuntimeAbRange &) const = default;
};

size_t qHash(const RuntimeAbRange &record, size_t seed = 0) noexcept;

class PlaybackRuntimeRange
{
public:
    using Value = std::variant<RuntimeSentenceRange, RuntimeWordRange, RuntimeAbRange>;

    PlaybackRuntimeRange(RuntimeSentenceRange range)
        : m_value(std::move(range))
    {}
    PlaybackRuntimeRange(RuntimeWordRange range)
        : m_value(std::move(range))
    {}
    PlaybackRuntimeRange(RuntimeAbRange range)
        : m_value(range)
    {}

    const Value &value() const { return m_value; }
    template<typename T>
    const T *as() const
    {
        return std::get_if<T>(&m_value);
    }

    // Identifies the range independently of its optional fields: "sentence:4", "word:<id>",
    // "ab:<begin ms>:<end ms>".
    QString key() const;
    // The sentence of a sentence or word range; absent for an A-B range.
    std::optional<int> sentenceIndex() const;
    // The begin of a sentence or word range when it has one; absent for an A-B range.
    std::optional<RuntimeDuration> sentenceBegin() const;

    bool operator==(const PlaybackRuntimeRange &) const = default;

private:
    Value m_value;
};

size_t qHash(const PlaybackRuntimeRange &record, size_t seed = 0) noexcept;

// ---- Loop policies -----------------------------------------------------------------------------

class RuntimeLoopPolicy;

struct RuntimeNoneLoop
{
    bool operator==(const RuntimeNoneLoop &) const = default;
};

size_t qHash(const RuntimeNoneLoop &record, size_t seed = 0) noexcept;

struct RuntimeSingleSentenceLoop
{
    std::optional<int> sentenceIndex; // absent: the state's current sentence is meant
    int playedCount = 0;
    std::optional<int> targetCount; // absent: unlimited
    // The enclosing range loop inside which the loop walks from sentence to sentence; its own
    // played count counts rounds through the loaded sentences.
    SharedOptional<RuntimeLoopPolicy> range;

    bool operator==(const RuntimeSingleSentenceLoop &) const = default;
};

size_t qHash(const RuntimeSingleSentenceLoop &record, size_t seed = 0) noexcept;

struct RuntimeFullLoop
{
    int playedCount = 0;
    std::optional<int> targetCount;

    bool operator==(const RuntimeFullLoop &) const = default;
};

size_t qHash(const RuntimeFullLoop &record, size_t seed = 0) noexcept;

struct RuntimeAbLoop
{
    std::optional<RuntimeDuration> begin; // 0 when absent
    std::optional<RuntimeDuration> end;   // no end boundary when absent
    int playedCount = 0;
    std::optional<int> targetCount;

    bool operator==(const RuntimeAbLoop &) const = default;
};

size_t qHash(const RuntimeAbLoop &record, size_t seed = 0) noexcept;

// One transcript segment; the same fields as an A-B loop.
struct RuntimeSegmentLoop
{
    std::optional<RuntimeDuration> begin;
    std::optional<RuntimeDuration> end;
    int playedCount = 0;
    std::optional<int> targetCount;

    bool operator==(const RuntimeSegmentLoop &) const = default;
};

size_t qHash(const RuntimeSegmentLoop &record, size_t seed = 0) noexcept;

class RuntimeLoopPolicy
{
public:
    using Value = std::variant<RuntimeNoneLoop, RuntimeSingleSentenceLoop, RuntimeFullLoop,
                               RuntimeAbLoop, RuntimeSegmentLoop>;

    RuntimeLoopPolicy() = default;
    RuntimeLoopPolicy(RuntimeNoneLoop loop)
        : m_value(loop)
    {}
    RuntimeLoopPolicy(RuntimeSingleSentenceLoop loop)
        : m_value(std::move(loop))
    {}
    RuntimeLoopPolicy(RuntimeFullLoop loop)
        : m_value(loop)
    {}
    RuntimeLoopPolicy(RuntimeAbLoop loop)
        : m_value(loop)
    {}
    RuntimeLoopPolicy(RuntimeSegmentLoop loop)
        : m_value(loop)
    {}

    const Value &value() const { return m_value; }
    template<typename T>
    bool is() const
    {
        return std::holds_alternative<T>(m_value);
    }
    template<typename T>
    const T *as() const
    {
        return std::get_if<T>(&m_value);
    }
    bool isNone() const { return is<RuntimeNoneLoop>(); }

    bool operator==(const RuntimeLoopPolicy &) const = default;

private:
    Value m_value;
};

size_t qHash(const RuntimeLoopPolicy &record, size_t seed = 0) noexcept;

// ---- Bookkeeping records -----------------------------------------------------------------------

struct RuntimeSeekTransaction
{
    QString id; // the session id, ":tx:" and the generation
    RuntimeDuration targetPosition{};
    PlaybackRuntimeCommandReason reason = PlaybackRuntimeCommandReason::manualSeek;
    // The sentence expected at the target; without it the seek never arrives by sentence.
    std::optional<int> targetIndex;
    // The range being started; an A-B range here widens the arrival test of loop seeks.
    std::optional<PlaybackRuntimeRange> targetRange;
    std::optional<QString> occurrenceId;

    bool operator==(const RuntimeSeekTransaction &) const = default;
};

size_t qHash(const RuntimeSeekTransaction &record, size_t seed = 0) noexcept;

// Opened after a seek lands; while it is open, positions from before the seek target or from
// an unrelated sentence are rejected as stale.
struct RuntimeSettleWindow
{
    qint64 settleUntilMonotonicMs = 0;
    RuntimeDuration minPosition{};
    std::optional<int> sentenceIndex;

    bool operator==(const RuntimeSettleWindow &) const = default;
};

size_t qHash(const RuntimeSettleWindow &record, size_t seed = 0) noexcept;

// A word range being played once.
struct ActiveTransientRangeSession
{
    QString id; // the session id, ":transient:" and the generation
    PlaybackRuntimeRange range;
    QString transactionId;
    QString occurrenceId;
    PlaybackRuntimeCommandReason createdBy = PlaybackRuntimeCommandReason::startTransientRange;

    bool operator==(const ActiveTransientRangeSession &) const = default;
};

size_t qHash(const ActiveTransientRangeSession &record, size_t seed = 0) noexcept;

// One loaded sentence as the runtime sees it. `index` is the sentence's position in the stretch
// being played, so the first loaded sentence has index 0.
struct RuntimeSentenceWindow
{
    RuntimeDuration begin{};
    RuntimeDuration end{};
    int index = 0;

    bool operator==(const RuntimeSentenceWindow &) const = default;
};

size_t qHash(const RuntimeSentenceWindow &record, size_t seed = 0) noexcept;

// ---- State -------------------------------------------------------------------------------------

class PlaybackRuntimeState
{
public:
    // The holder's initial state: session "runtime", transcript context, no loop, nothing pending.
    PlaybackRuntimeState()
        : PlaybackRuntimeState(QStringLiteral("runtime"))
    {}
    explicit PlaybackRuntimeState(QString runtimeSessionId, PlaybackRuntimeContext context =
                                                                PlaybackRuntimeContext::transcript)
        : context(context)
        , m_runtimeSessionId(std::move(runtimeSessionId))
    {}

    // Prefix of every transaction, occurrence and transient id and of every effect key; fixed for
    // the state's whole lineage.
    const QString &runtimeSessionId() const { return m_runtimeSessionId; }

    PlaybackRuntimeContext context = PlaybackRuntimeContext::transcript;
    std::optional<int> currentSentenceIndex;
    RuntimeLoopPolicy loopPolicy;
    std::optional<RuntimeSeekTransaction> pendingUserSeek;
    std::optional<RuntimeSeekTransaction> pendingLoopSeek;
    std::optional<RuntimeSeekTransaction> pendingCompletionSeek;
    std::optional<ActiveTransientRangeSession> activeTransientRangeSession;
    std::optional<RuntimeSettleWindow> settle;
    std::optional<QString> currentOccurrenceId;
    // Both sets only grow for as long as one lineage lives; the holder starts a new lineage by
    // resetting to the initial state.
    QSet<QString> completedOccurrenceIds;
    QSet<QString> processedEffectKeys;
    int nextGeneration = 0; // the last generation used
    bool isPlaying = false;
    QList<RuntimeSentenceWindow> loadedSentenceRanges;

    bool operator==(const PlaybackRuntimeState &) const = default;

private:
    QString m_runtimeSessionId;
};

size_t qHash(const PlaybackRuntimeState &record, size_t seed = 0) noexcept;

// ---- Commands ----------------------------------------------------------------------------------

struct PlaybackCommandMetadata
{
    PlaybackRuntimeCommandReason reason = PlaybackRuntimeCommandReason::manualSeek;
    std::optional<QString> transactionId;
    std::optional<QString> occurrenceId;
    // A command with a key is issued at most once per key.
    std::optional<QString> effectKey;
    std::optional<QString> sourceEventId;

    bool operator==(const PlaybackCommandMetadata &) const = default;
};

size_t qHash(const PlaybackCommandMetadata &record, size_t seed = 0) noexcept;

struct PlaybackRuntimeSeekCommand
{
    RuntimeDuration position{};
    PlaybackCommandMetadata metadata;
    std::optional<int> targetIndex; // the sentence expected at the position
    std::optional<PlaybackRuntimeRange> targetRange;
    RuntimePlaybackAfterSeek afterSeek = RuntimePlaybackAfterSeek::keep;

    bool operator==(const PlaybackRuntimeSeekCommand &) const = default;
};

size_t qHash(const PlaybackRuntimeSeekCommand &record, size_t seed = 0) noexcept;

struct PlaybackRuntimePlayCommand
{
    PlaybackCommandMetadata metadata;

    bool operator==(const PlaybackRuntimePlayCommand &) const = default;
};

size_t qHash(const PlaybackRuntimePlayCommand &record, size_t seed = 0) noexcept;

struct PlaybackRuntimePauseCommand
{
    PlaybackCommandMetadata metadata;

    bool operator==(const PlaybackRuntimePauseCommand &) const = default;
};

size_t qHash(const PlaybackRuntimePauseCommand &record, size_t seed = 0) noexcept;

// Counts one play of the sentence for statistics.
struct PlaybackRuntimeRecordSentencePlayCommand
{
    int sentenceIndex = 0;
    PlaybackCommandMetadata metadata;

    bool operator==(const PlaybackRuntimeRecordSentencePlayCommand &) const = default;
};

size_t qHash(const PlaybackRuntimeRecordSentencePlayCommand &record, size_t seed = 0) noexcept;

// Persists the loop progress of the transcript.
struct PlaybackRuntimeSaveLoopSnapshotCommand
{
    PlaybackCommandMetadata metadata;

    bool operator==(const PlaybackRuntimeSaveLoopSnapshotCommand &) const = default;
};

size_t qHash(const PlaybackRuntimeSaveLoopSnapshotCommand &record, size_t seed = 0) noexcept;

using PlaybackRuntimeCommand =
    std::variant<PlaybackRuntimeSeekCommand, PlaybackRuntimePlayCommand,
                 PlaybackRuntimePauseCommand, PlaybackRuntimeRecordSentencePlayCommand,
                 PlaybackRuntimeSaveLoopSnapshotCommand>;

const PlaybackCommandMetadata &commandMetadata(const PlaybackRuntimeCommand &command);

// ---- Decision ----------------------------------------------------------------------------------

struct PlaybackRuntimeDecision
{
    // The next state; the caller always adopts it, also when `ignored` is true.
    PlaybackRuntimeState state;
    // To be carried out in list order.
    QList<PlaybackRuntimeCommand> commands;
    // True when the event asked nothing of the caller; the caller then skips carrying it out.
    bool ignored = false;
    // False when the event was a position rejected as stale; the caller then does not treat it
    // as the playback position.
    bool acceptedPosition = true;

    bool operator==(const PlaybackRuntimeDecision &) const = default;
};

size_t qHash(const PlaybackRuntimeDecision &record, size_t seed = 0) noexcept;

// ---- Diagnostic texts --------------------------------------------------------------------------

QString toString(const PlaybackRuntimeRange &range);
QString toString(const RuntimeLoopPolicy &policy);
QString toString(const RuntimeSeekTransaction &transaction);
QString toString(const RuntimeSettleWindow &window);
QString toString(const ActiveTransientRangeSession &session);
QString toString(const RuntimeSentenceWindow &window);
QString toString(const PlaybackRuntimeState &state);
QString toString(const PlaybackCommandMetadata &metadata);
QString toString(const PlaybackRuntimeCommand &command);
QString toString(const PlaybackRuntimeDecision &decision);

} // namespace velmo
