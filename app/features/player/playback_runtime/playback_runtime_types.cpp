#include "features/player/playback_runtime/playback_runtime_types.h"

#include "features/player/playback_runtime/playback_runtime_event.h"
#include "features/player/playback_runtime/playback_runtime_internal.h"
#include "features/player/playback_runtime/runtime_text.h"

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

using runtime_text::RecordText;

namespace {

QLatin1String name(const char *text)
{
    return QLatin1String(text);
}

template <typename T> QString optionalText(const std::optional<T> &value)
{
    return value ? toString(*value) : QStringLiteral("null");
}

} // namespace

QString toString(const PlaybackRuntimeRange &range)
{
    return std::visit(Overloaded{
                          [](const RuntimeSentenceRange &r) -> QString {
                              return RecordText(name("PlaybackRuntimeRange.sentence("))
                                  .field(name("sentenceIndex"), r.sentenceIndex)
                                  .field(name("begin"), r.begin)
                                  .field(name("end"), r.end)
                                  .finish();
                          },
                          [](const RuntimeWordRange &r) -> QString {
                              return RecordText(name("PlaybackRuntimeRange.wordRange("))
                                  .field(name("sentenceIndex"), r.sentenceIndex)
                                  .field(name("begin"), r.begin)
                                  .field(name("end"), r.end)
                                  .field(name("id"), r.id)
                                  .finish();
                          },
                          [](const RuntimeAbRange &r) -> QString {
                              return RecordText(name("PlaybackRuntimeRange.abRange("))
                                  .field(name("begin"), r.begin)
                                  .field(name("end"), r.end)
                                  .finish();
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
                              return RecordText(name("RuntimeLoopPolicy.singleSentence("))
                                  .field(name("sentenceIndex"), l.sentenceIndex)
                                  .field(name("playedCount"), l.playedCount)
                                  .field(name("targetCount"), l.targetCount)
                                  .field(name("range"),
                                         l.range ? toString(*l.range) : QStringLiteral("null"))
                                  .finish();
                          },
                          [](const RuntimeFullLoop &l) -> QString {
                              return RecordText(name("RuntimeLoopPolicy.full("))
                                  .field(name("playedCount"), l.playedCount)
                                  .field(name("targetCount"), l.targetCount)
                                  .finish();
                          },
                          [](const RuntimeAbLoop &l) -> QString {
                              return RecordText(name("RuntimeLoopPolicy.abLoop("))
                                  .field(name("begin"), l.begin)
                                  .field(name("end"), l.end)
                                  .field(name("playedCount"), l.playedCount)
                                  .field(name("targetCount"), l.targetCount)
                                  .finish();
                          },
                          [](const RuntimeSegmentLoop &l) -> QString {
                              return RecordText(name("RuntimeLoopPolicy.segment("))
                                  .field(name("begin"), l.begin)
                                  .field(name("end"), l.end)
                                  .field(name("playedCount"), l.playedCount)
                                  .field(name("targetCount"), l.targetCount)
                                  .finish();
                          },
                      },
                      policy.value());
}

QString toString(const RuntimeSeekTransaction &transaction)
{
    return RecordText(name("RuntimeSeekTransaction("))
        .field(name("id"), transaction.id)
        .field(name("targetPosition"), transaction.targetPosition)
        .field(name("reason"), valueName(transaction.reason))
        .field(name("targetIndex"), transaction.targetIndex)
        .field(name("targetRange"), optionalText(transaction.targetRange))
        .field(name("occurrenceId"), transaction.occurrenceId)
        .finish();
}

QString toString(const RuntimeSettleWindow &window)
{
    return RecordText(name("RuntimeSettleWindow("))
        .field(name("settleUntilMonotonicMs"), window.settleUntilMonotonicMs)
        .field(name("minPosition"), window.minPosition)
        .field(name("sentenceIndex"), window.sentenceIndex)
        .finish();
}

QString toString(const ActiveTransientRangeSession &session)
{
    return RecordText(name("ActiveTransientRangeSession("))
        .field(name("id"), session.id)
        .field(name("range"), toString(session.range))
        .field(name("transactionId"), session.transactionId)
        .field(name("occurrenceId"), session.occurrenceId)
        .field(name("createdBy"), valueName(session.createdBy))
        .finish();
}

QString toString(const RuntimeSentenceWindow &window)
{
    return RecordText(name("("))
        .field(name("begin"), window.begin)
        .field(name("end"), window.end)
        .field(name("index"), window.index)
        .finish();
}

QString toString(const PlaybackRuntimeState &state)
{
    QStringList windows;
    windows.reserve(state.loadedSentenceRanges.size());
    for (const RuntimeSentenceWindow &window : state.loadedSentenceRanges)
        windows.append(toString(window));
    return RecordText(name("PlaybackRuntimeState("))
        .field(name("runtimeSessionId"), state.runtimeSessionId())
        .field(name("context"), valueName(state.context))
        .field(name("currentSentenceIndex"), state.currentSentenceIndex)
        .field(name("loopPolicy"), toString(state.loopPolicy))
        .field(name("pendingUserSeek"), optionalText(state.pendingUserSeek))
        .field(name("pendingLoopSeek"), optionalText(state.pendingLoopSeek))
        .field(name("pendingCompletionSeek"), optionalText(state.pendingCompletionSeek))
        .field(name("activeTransientRangeSession"), optionalText(state.activeTransientRangeSession))
        .field(name("settle"), optionalText(state.settle))
        .field(name("currentOccurrenceId"), state.currentOccurrenceId)
        .field(name("completedOccurrenceIds"), state.completedOccurrenceIds)
        .field(name("processedEffectKeys"), state.processedEffectKeys)
        .field(name("nextGeneration"), state.nextGeneration)
        .field(name("isPlaying"), state.isPlaying)
        .field(name("loadedSentenceRanges"),
               QLatin1Char('[') + windows.join(QLatin1String(", ")) + QLatin1Char(']'))
        .finish();
}

QString toString(const PlaybackCommandMetadata &metadata)
{
    return RecordText(name("PlaybackCommandMetadata("))
        .field(name("reason"), valueName(metadata.reason))
        .field(name("transactionId"), metadata.transactionId)
        .field(name("occurrenceId"), metadata.occurrenceId)
        .field(name("effectKey"), metadata.effectKey)
        .field(name("sourceEventId"), metadata.sourceEventId)
        .finish();
}

QString toString(const PlaybackRuntimeCommand &command)
{
    return std::visit(Overloaded{
                          [](const PlaybackRuntimeSeekCommand &c) -> QString {
                              return RecordText(name("PlaybackRuntimeCommand.seek("))
                                  .field(name("position"), c.position)
                                  .field(name("metadata"), toString(c.metadata))
                                  .field(name("targetIndex"), c.targetIndex)
                                  .field(name("targetRange"), optionalText(c.targetRange))
                                  .field(name("afterSeek"), valueName(c.afterSeek))
                                  .finish();
                          },
                          [](const PlaybackRuntimePlayCommand &c) -> QString {
                              return RecordText(name("PlaybackRuntimeCommand.play("))
                                  .field(name("metadata"), toString(c.metadata))
                                  .finish();
                          },
                          [](const PlaybackRuntimePauseCommand &c) -> QString {
                              return RecordText(name("PlaybackRuntimeCommand.pause("))
                                  .field(name("metadata"), toString(c.metadata))
                                  .finish();
                          },
                          [](const PlaybackRuntimeRecordSentencePlayCommand &c) -> QString {
                              return RecordText(name("PlaybackRuntimeCommand.recordSentencePlay("))
                                  .field(name("sentenceIndex"), c.sentenceIndex)
                                  .field(name("metadata"), toString(c.metadata))
                                  .finish();
                          },
                          [](const PlaybackRuntimeSaveLoopSnapshotCommand &c) -> QString {
                              return RecordText(name("PlaybackRuntimeCommand.saveLoopSnapshot("))
                                  .field(name("metadata"), toString(c.metadata))
                                  .finish();
                          },
                      },
                      command);
}

QString toString(const PlaybackRuntimeDecision &decision)
{
    QStringList commands;
    for (const PlaybackRuntimeCommand &command : decision.commands)
        commands.append(toString(command));
    return RecordText(name("PlaybackRuntimeDecision("))
        .field(name("state"), toString(decision.state))
        .field(name("commands"),
               QLatin1Char('[') + commands.join(QLatin1String(", ")) + QLatin1Char(']'))
        .field(name("ignored"), decision.ignored)
        .field(name("acceptedPosition"), decision.acceptedPosition)
        .finish();
}

QString toString(const PlaybackRuntimeEvent &event)
{
    return std::visit(Overloaded{
                          [](const PlaybackRuntimeLoopConfigChanged &e) -> QString {
                              return RecordText(name("PlaybackRuntimeEvent.loopConfigChanged("))
                                  .field(name("policy"), toString(e.policy))
                                  .finish();
                          },
                          [](const PlaybackRuntimeCompleted &) -> QString {
                              return QStringLiteral("PlaybackRuntimeEvent.completed()");
                          },
                          [](const PlaybackRuntimePlayingChanged &e) -> QString {
                              return RecordText(name("PlaybackRuntimeEvent.playingChanged("))
                                  .field(name("isPlaying"), e.isPlaying)
                                  .finish();
                          },
                          [](const PlaybackRuntimePositionChanged &e) -> QString {
                              return RecordText(name("PlaybackRuntimeEvent.positionChanged("))
                                  .field(name("position"), e.position)
                                  .field(name("monotonicMs"), e.monotonicMs)
                                  .finish();
                          },
                          [](const PlaybackRuntimeManualSeekStarted &e) -> QString {
                              return RecordText(name("PlaybackRuntimeEvent.manualSeekStarted("))
                                  .field(name("targetPosition"), e.targetPosition)
                                  .field(name("targetSentenceIndex"), e.targetSentenceIndex)
                                  .field(name("reason"), valueName(e.reason))
                                  .field(name("sourceEventId"), e.sourceEventId)
                                  .finish();
                          },
                          [](const PlaybackRuntimeManualSeekEnded &e) -> QString {
                              return RecordText(name("PlaybackRuntimeEvent.manualSeekEnded("))
                                  .field(name("monotonicMs"), e.monotonicMs)
                                  .finish();
                          },
                          [](const PlaybackRuntimeManualSeekCancelled &) -> QString {
                              return QStringLiteral("PlaybackRuntimeEvent.manualSeekCancelled()");
                          },
                          [](const PlaybackRuntimeRangeEnded &e) -> QString {
                              return RecordText(name("PlaybackRuntimeEvent.rangeEnded("))
                                  .field(name("range"), toString(e.range))
                                  .field(name("occurrenceId"), e.occurrenceId)
                                  .field(name("source"), valueName(e.source))
                                  .field(name("sourceEventId"), e.sourceEventId)
                                  .finish();
                          },
                          [](const PlaybackRuntimeStartTransientRange &e) -> QString {
                              return RecordText(name("PlaybackRuntimeEvent.startTransientRange("))
                                  .field(name("range"), toString(e.range))
                                  .field(name("begin"), e.begin)
                                  .field(name("sourceEventId"), e.sourceEventId)
                                  .finish();
                          },
                          [](const PlaybackRuntimeStartSentenceRange &e) -> QString {
                              return RecordText(name("PlaybackRuntimeEvent.startSentenceRange("))
                                  .field(name("sentenceIndex"), e.sentenceIndex)
                                  .field(name("begin"), e.begin)
                                  .field(name("end"), e.end)
                                  .field(name("sourceEventId"), e.sourceEventId)
                                  .finish();
                          },
                          [](const PlaybackRuntimeTapSentence &e) -> QString {
                              return RecordText(name("PlaybackRuntimeEvent.tapSentence("))
                                  .field(name("sentenceIndex"), e.sentenceIndex)
                                  .field(name("begin"), e.begin)
                                  .field(name("sourceEventId"), e.sourceEventId)
                                  .finish();
                          },
                      },
                      event);
}

} // namespace velmo
