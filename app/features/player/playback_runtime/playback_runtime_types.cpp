#include "features/player/playback_runtime/playback_runtime_types.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "features/player/playback_runtime/playback_runtime_event.h"
#include "features/player/playback_runtime/playback_runtime_internal.h"

namespace velmo {

using runtime_detail::Overloaded;

QString valueName(PlaybackRuntimeContext value)
{
    switch (value) {
    case PlaybackRuntimeContext::transcript:
        return QStringLiteral("transcript");
    case PlaybackRuntimeContext::sentencePractice:
        return QStringLiteral("sentencePractice");
    }
    return {};
}

QString valueName(PlaybackRuntimeCompletionSource value)
{
    switch (value) {
    case PlaybackRuntimeCompletionSource::adapterCompleted:
        return QStringLiteral("adapterCompleted");
    case PlaybackRuntimeCompletionSource::positionBoundary:
        return QStringLiteral("positionBoundary");
    }
    return {};
}

QString valueName(RuntimePlaybackAfterSeek value)
{
    switch (value) {
    case RuntimePlaybackAfterSeek::keep:
        return QStringLiteral("keep");
    case RuntimePlaybackAfterSeek::pause:
        return QStringLiteral("pause");
    case RuntimePlaybackAfterSeek::play:
        return QStringLiteral("play");
    }
    return {};
}

QString valueName(PlaybackRuntimeCommandReason value)
{
    using R = PlaybackRuntimeCommandReason;
    switch (value) {
    case R::abLoopReachedEnd:
        return QStringLiteral("abLoopReachedEnd");
    case R::adapterSwap:
        return QStringLiteral("adapterSwap");
    case R::fullLoopRestart:
        return QStringLiteral("fullLoopRestart");
    case R::manualSeek:
        return QStringLiteral("manualSeek");
    case R::mediaCompleted:
        return QStringLiteral("mediaCompleted");
    case R::progressDrag:
        return QStringLiteral("progressDrag");
    case R::replaceSingleSentenceTarget:
        return QStringLiteral("replaceSingleSentenceTarget");
    case R::segmentReachedEnd:
        return QStringLiteral("segmentReachedEnd");
    case R::sentenceRangeEnded:
        return QStringLiteral("sentenceRangeEnded");
    case R::singleSentenceLoopCompleted:
        return QStringLiteral("singleSentenceLoopCompleted");
    case R::singleSentenceLoopReplay:
        return QStringLiteral("singleSentenceLoopReplay");
    case R::startTransientRange:
        return QStringLiteral("startTransientRange");
    case R::tapSentence:
        return QStringLiteral("tapSentence");
    case R::transientRangeEnded:
        return QStringLiteral("transientRangeEnded");
    }
    return {};
}

QString valueName(PlaybackRuntimeEffectType value)
{
    switch (value) {
    case PlaybackRuntimeEffectType::pause:
        return QStringLiteral("pause");
    case PlaybackRuntimeEffectType::play:
        return QStringLiteral("play");
    case PlaybackRuntimeEffectType::recordSentencePlay:
        return QStringLiteral("recordSentencePlay");
    case PlaybackRuntimeEffectType::seek:
        return QStringLiteral("seek");
    }
    return {};
}

QString PlaybackRuntimeRange::key() const
{
    return std::visit(
        Overloaded{
            [](const RuntimeSentenceRange &range) -> QString {
                return QLatin1String("sentence:") + QString::number(range.sentenceIndex);
            },
            [](const RuntimeWordRange &range) -> QString {
                return QLatin1String("word:") + range.id;
            },
            [](const RuntimeAbRange &range) -> QString {
                return QLatin1String("ab:") + QString::number(wholeMilliseconds(range.begin)) +
                       QLatin1Char(':') + QString::number(wholeMilliseconds(range.end));
            },
        },
        m_value);
}

std::optional<int> PlaybackRuntimeRange::sentenceIndex() const
{
    if (const auto *range = as<RuntimeSentenceRange>())
        return range->sentenceIndex;
    if (const auto *range = as<RuntimeWordRange>())
        return range->sentenceIndex;
    return std::nullopt;
}

std::optional<RuntimeDuration> PlaybackRuntimeRange::sentenceBegin() const
{
    if (const auto *range = as<RuntimeSentenceRange>())
        return range->begin;
    if (const auto *range = as<RuntimeWordRange>())
        return range->begin;
    return std::nullopt;
}

const PlaybackCommandMetadata &commandMetadata(const PlaybackRuntimeCommand &command)
{
    return std::visit([](const auto &c) -> const PlaybackCommandMetadata & { return c.metadata; },
                      command);
}

// ---- Diagnostic texts --------------------------------------------------------------------------

QString toString(const PlaybackRuntimeRange &range)
{
    return std::visit(Overloaded{
                          [](const RuntimeSentenceRange &r) -> QString {
                              return RecordText("PlaybackRuntimeRange.sentence")
                                  .field("sentenceIndex", r.sentenceIndex)
                                  .field("begin", r.begin)
                                  .field("end", r.end)
                                  .take();
                          },
                          [](const RuntimeWordRange &r) -> QString {
                              return RecordText("PlaybackRuntimeRange.wordRange")
                                  .field("sentenceIndex", r.sentenceIndex)
                                  .field("begin", r.begin)
                                  .field("end", r.end)
                                  .field("id", r.id)
                                  .take();
                          },
                          [](const RuntimeAbRange &r) -> QString {
                              return RecordText("PlaybackRuntimeRange.abRange")
                                  .field("begin", r.begin)
                                  .field("end", r.end)
                                  .take();
                          },
                      },
                      range.value());
}

QString toString(const RuntimeLoopPolicy &policy)
{
    return std::visit(Overloaded{
                          [](const RuntimeNoneLoop &) -> QString {
                              return QStringLiteral("RuntimeLoopPolicy.none()");
                          },
                          [](const RuntimeSingleSentenceLoop &l) -> QString {
                              return RecordText("RuntimeLoopPolicy.singleSentence")
                                  .field("sentenceIndex", l.sentenceIndex)
                                  .field("playedCount", l.playedCount)
                                  .field("targetCount", l.targetCount)
                                  .field("range", l.range)
                                  .take();
                          },
                          [](const RuntimeFullLoop &l) -> QString {
                              return RecordText("RuntimeLoopPolicy.full")
                                  .field("playedCount", l.playedCount)
                                  .field("targetCount", l.targetCount)
                                  .take();
                          },
                          [](const RuntimeAbLoop &l) -> QString {
                              return RecordText("RuntimeLoopPolicy.abLoop")
                                  .field("begin", l.begin)
                                  .field("end", l.end)
                                  .field("playedCount", l.playedCount)
                                  .field("targetCount", l.targetCount)
                                  .take();
                          },
                          [](const RuntimeSegmentLoop &l) -> QString {
                              return RecordText("RuntimeLoopPolicy.segment")
                                  .field("begin", l.begin)
                                  .field("end", l.end)
                                  .field("playedCount", l.playedCount)
                                  .field("targetCount", l.targetCount)
                                  .take();
                          },
                      },
                      policy.value());
}

QString toString(const RuntimeSeekTransaction &transaction)
{
    return RecordText("RuntimeSeekTransaction")
        .field("id", transaction.id)
        .field("targetPosition", transaction.targetPosition)
        .field("reason", valueName(transaction.reason))
        .field("targetIndex", transaction.targetIndex)
        .field("targetRange", transaction.targetRange)
        .field("occurrenceId", transaction.occurrenceId)
        .take();
}

QString toString(const RuntimeSettleWindow &window)
{
    return RecordText("RuntimeSettleWindow")
        .field("settleUntilMonotonicMs", window.settleUntilMonotonicMs)
        .field("minPosition", window.minPosition)
        .field("sentenceIndex", window.sentenceIndex)
        .take();
}

QString toString(const ActiveTransientRangeSession &session)
{
    return RecordText("ActiveTransientRangeSession")
        .field("id", session.id)
        .field("range", session.range)
        .field("transactionId", session.transactionId)
        .field("occurrenceId", session.occurrenceId)
        .field("createdBy", valueName(session.createdBy))
        .take();
}

QString toString(const RuntimeSentenceWindow &window)
{
    return RecordText("")
        .field("begin", window.begin)
        .field("end", window.end)
        .field("index", window.index)
        .take();
}

QString toString(const PlaybackRuntimeState &state)
{
    return RecordText("PlaybackRuntimeState")
        .field("runtimeSessionId", state.runtimeSessionId())
        .field("context", valueName(state.context))
        .field("currentSentenceIndex", state.currentSentenceIndex)
        .field("loopPolicy", state.loopPolicy)
        .field("pendingUserSeek", state.pendingUserSeek)
        .field("pendingLoopSeek", state.pendingLoopSeek)
        .field("pendingCompletionSeek", state.pendingCompletionSeek)
        .field("activeTransientRangeSession", state.activeTransientRangeSession)
        .field("settle", state.settle)
        .field("currentOccurrenceId", state.currentOccurrenceId)
        .field("completedOccurrenceIds", state.completedOccurrenceIds)
        .field("processedEffectKeys", state.processedEffectKeys)
        .field("nextGeneration", state.nextGeneration)
        .field("isPlaying", state.isPlaying)
        .field("loadedSentenceRanges", state.loadedSentenceRanges)
        .take();
}

QString toString(const PlaybackCommandMetadata &metadata)
{
    return RecordText("PlaybackCommandMetadata")
        .field("reason", valueName(metadata.reason))
        .field("transactionId", metadata.transactionId)
        .field("occurrenceId", metadata.occurrenceId)
        .field("effectKey", metadata.effectKey)
        .field("sourceEventId", metadata.sourceEventId)
        .take();
}

QString toString(const PlaybackRuntimeCommand &command)
{
    return std::visit(Overloaded{
                          [](const PlaybackRuntimeSeekCommand &c) -> QString {
                              return RecordText("PlaybackRuntimeCommand.seek")
                                  .field("position", c.position)
                                  .field("metadata", c.metadata)
                                  .field("targetIndex", c.targetIndex)
                                  .field("targetRange", c.targetRange)
                                  .field("afterSeek", valueName(c.afterSeek))
                                  .take();
                          },
                          [](const PlaybackRuntimePlayCommand &c) -> QString {
                              return RecordText("PlaybackRuntimeCommand.play")
                                  .field("metadata", c.metadata)
                                  .take();
                          },
                          [](const PlaybackRuntimePauseCommand &c) -> QString {
                              return RecordText("PlaybackRuntimeCommand.pause")
                                  .field("metadata", c.metadata)
                                  .take();
                          },
                          [](const PlaybackRuntimeRecordSentencePlayCommand &c) -> QString {
                              return RecordText("PlaybackRuntimeCommand.recordSentencePlay")
                                  .field("sentenceIndex", c.sentenceIndex)
                                  .field("metadata", c.metadata)
                                  .take();
                          },
                          [](const PlaybackRuntimeSaveLoopSnapshotCommand &c) -> QString {
                              return RecordText("PlaybackRuntimeCommand.saveLoopSnapshot")
                                  .field("metadata", c.metadata)
                                  .take();
                          },
                      },
                      command);
}

QString toString(const PlaybackRuntimeDecision &decision)
{
    return RecordText("PlaybackRuntimeDecision")
        .field("state", decision.state)
        .field("commands", decision.commands)
        .field("ignored", decision.ignored)
        .field("acceptedPosition", decision.acceptedPosition)
        .take();
}

QString toString(const PlaybackRuntimeEvent &event)
{
    return std::visit(Overloaded{
                          [](const PlaybackRuntimeLoopConfigChanged &e) -> QString {
                              return RecordText("PlaybackRuntimeEvent.loopConfigChanged")
                                  .field("policy", e.policy)
                                  .take();
                          },
                          [](const PlaybackRuntimeCompleted &) -> QString {
                              return QStringLiteral("PlaybackRuntimeEvent.completed()");
                          },
                          [](const PlaybackRuntimePlayingChanged &e) -> QString {
                              return RecordText("PlaybackRuntimeEvent.playingChanged")
                                  .field("isPlaying", e.isPlaying)
                                  .take();
                          },
                          [](const PlaybackRuntimePositionChanged &e) -> QString {
                              return RecordText("PlaybackRuntimeEvent.positionChanged")
                                  .field("position", e.position)
                                  .field("monotonicMs", e.monotonicMs)
                                  .take();
                          },
                          [](const PlaybackRuntimeManualSeekStarted &e) -> QString {
                              return RecordText("PlaybackRuntimeEvent.manualSeekStarted")
                                  .field("targetPosition", e.targetPosition)
                                  .field("targetSentenceIndex", e.targetSentenceIndex)
                                  .field("reason", valueName(e.reason))
                                  .field("sourceEventId", e.sourceEventId)
                                  .take();
                          },
                          [](const PlaybackRuntimeManualSeekEnded &e) -> QString {
                              return RecordText("PlaybackRuntimeEvent.manualSeekEnded")
                                  .field("monotonicMs", e.monotonicMs)
                                  .take();
                          },
                          [](const PlaybackRuntimeManualSeekCancelled &) -> QString {
                              return QStringLiteral("PlaybackRuntimeEvent.manualSeekCancelled()");
                          },
                          [](const PlaybackRuntimeRangeEnded &e) -> QString {
                              return RecordText("PlaybackRuntimeEvent.rangeEnded")
                                  .field("range", e.range)
                                  .field("occurrenceId", e.occurrenceId)
                                  .field("source", valueName(e.source))
                                  .field("sourceEventId", e.sourceEventId)
                                  .take();
                          },
                          [](const PlaybackRuntimeStartTransientRange &e) -> QString {
                              return RecordText("PlaybackRuntimeEvent.startTransientRange")
                                  .field("range", e.range)
                                  .field("begin", e.begin)
                                  .field("sourceEventId", e.sourceEventId)
                                  .take();
                          },
                          [](const PlaybackRuntimeStartSentenceRange &e) -> QString {
                              return RecordText("PlaybackRuntimeEvent.startSentenceRange")
                                  .field("sentenceIndex", e.sentenceIndex)
                                  .field("begin", e.begin)
                                  .field("end", e.end)
                                  .field("sourceEventId", e.sourceEventId)
                                  .take();
                          },
                          [](const PlaybackRuntimeTapSentence &e) -> QString {
                              return RecordText("PlaybackRuntimeEvent.tapSentence")
                                  .field("sentenceIndex", e.sentenceIndex)
                                  .field("begin", e.begin)
                                  .field("sourceEventId", e.sourceEventId)
                                  .take();
                          },
                      },
                      event);
}

VELMO_RECORD_HASH(RuntimeSentenceRange)
VELMO_RECORD_HASH(RuntimeWordRange)
VELMO_RECORD_HASH(RuntimeAbRange)
size_t qHash(const PlaybackRuntimeRange &record, size_t seed) noexcept
{
    return hashValue(record.value(), seed);
}
VELMO_RECORD_HASH(RuntimeNoneLoop)
VELMO_RECORD_HASH(RuntimeSingleSentenceLoop)
VELMO_RECORD_HASH(RuntimeFullLoop)
VELMO_RECORD_HASH(RuntimeAbLoop)
VELMO_RECORD_HASH(RuntimeSegmentLoop)
size_t qHash(const RuntimeLoopPolicy &record, size_t seed) noexcept
{
    return hashValue(record.value(), seed);
}
VELMO_RECORD_HASH(RuntimeSeekTransaction)
VELMO_RECORD_HASH(RuntimeSettleWindow)
VELMO_RECORD_HASH(ActiveTransientRangeSession)
VELMO_RECORD_HASH(RuntimeSentenceWindow)
size_t qHash(const PlaybackRuntimeState &record, size_t seed) noexcept
{
    return hashValues(seed, record.context, record.currentSentenceIndex, record.loopPolicy,
                      record.pendingUserSeek, record.pendingLoopSeek, record.pendingCompletionSeek,
                      record.activeTransientRangeSession, record.settle, record.currentOccurrenceId,
                      record.completedOccurrenceIds, record.processedEffectKeys,
                      record.nextGeneration, record.isPlaying, record.loadedSentenceRanges,
                      record.runtimeSessionId());
}
VELMO_RECORD_HASH(PlaybackCommandMetadata)
VELMO_RECORD_HASH(PlaybackRuntimeSeekCommand)
VELMO_RECORD_HASH(PlaybackRuntimePlayCommand)
VELMO_RECORD_HASH(PlaybackRuntimePauseCommand)
VELMO_RECORD_HASH(PlaybackRuntimeRecordSentencePlayCommand)
VELMO_RECORD_HASH(PlaybackRuntimeSaveLoopSnapshotCommand)
VELMO_RECORD_HASH(PlaybackRuntimeDecision)

} // namespace velmo
