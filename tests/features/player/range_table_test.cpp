// Range playback as a table: taps, started sentence and word ranges, and their ends, each with
// the exact decision including effect keys. Practice states use the session id "practice".

#include "runtime_test_support.h"

#include <limits>
#include <string>

namespace velmo::runtime_test {
namespace {

using namespace std::chrono_literals;

QString effect(const char *session, const QString &rangeKey, const QString &occurrence,
               const char *reason, const char *type)
{
    return QLatin1String(session) + QLatin1Char(':') + rangeKey + QLatin1Char(':') + occurrence +
           QLatin1Char(':') + QLatin1String(reason) + QLatin1Char(':') + QLatin1String(type);
}

PlaybackCommandMetadata keyed(Reason reason, std::optional<QString> transaction, QString occurrence,
                              QString key, std::optional<QString> source = std::nullopt)
{
    return {reason, std::move(transaction), std::move(occurrence), std::move(key),
            std::move(source)};
}

QSet<QString> keysOf(const QList<PlaybackRuntimeCommand> &commands)
{
    QSet<QString> keys;
    for (const PlaybackRuntimeCommand &command : commands)
        keys.insert(*commandMetadata(command).effectKey);
    return keys;
}

std::vector<ReducerRow> tapAndStartRows()
{
    const RuntimeSentenceRange tappedThree{3, 3500ms, std::nullopt};
    const QString tapKey = QStringLiteral("runtime:sentence:3:runtime:occ:1:tapSentence:seek");
    const QList<PlaybackRuntimeCommand> tapCommands{
        seekTo(3500ms, keyed(Reason::tapSentence, tx(1), occ(1), tapKey, QStringLiteral("tap-1")),
               3, After::keep, tappedThree)};

    const PlaybackRuntimeState looping = with(
        transcriptState(1), [](auto &s) { s.loopPolicy = single(1, 2, 3, RuntimeFullLoop{1, 2}); });
    const RuntimeSentenceRange tappedFour{4, 4500ms, std::nullopt};
    const QList<PlaybackRuntimeCommand> retargetCommands{
        seekTo(4500ms,
               keyed(Reason::replaceSingleSentenceTarget, tx(1), occ(1),
                     effect("runtime", QStringLiteral("sentence:4"), occ(1),
                            "replaceSingleSentenceTarget", "seek")),
               4, After::keep, tappedFour)};

    const QString practiceOcc = occ(1, "practice");
    const QString practiceTx = tx(1, "practice");
    const RuntimeSentenceRange practiceTwo{2, 2500ms, std::nullopt};
    const QList<PlaybackRuntimeCommand> practiceTapCommands{
        PlaybackRuntimePauseCommand{keyed(
            Reason::tapSentence, practiceTx, practiceOcc,
            effect("practice", QStringLiteral("sentence:2"), practiceOcc, "tapSentence", "pause"))},
        seekTo(2500ms,
               keyed(Reason::tapSentence, practiceTx, practiceOcc,
                     effect("practice", QStringLiteral("sentence:2"), practiceOcc, "tapSentence",
                            "seek")),
               2, After::keep, practiceTwo)};

    const RuntimeWordRange word{2, 2700ms, 3000ms, QStringLiteral("w1")};
    const QList<PlaybackRuntimeCommand> transientCommands{
        seekTo(2700ms,
               keyed(Reason::startTransientRange, practiceTx, practiceOcc,
                     effect("practice", QStringLiteral("word:w1"), practiceOcc,
                            "startTransientRange", "seek"),
                     QStringLiteral("word-1")),
               std::nullopt, After::play, word),
        PlaybackRuntimePlayCommand{keyed(Reason::startTransientRange, practiceTx, practiceOcc,
                                         effect("practice", QStringLiteral("word:w1"), practiceOcc,
                                                "startTransientRange", "play"),
                                         QStringLiteral("word-1"))}};

    const PlaybackRuntimeState busyPractice = with(practiceState(), [&](auto &s) {
        s.pendingUserSeek = seekTx(QStringLiteral("practice:tx:0"), 0ms, Reason::manualSeek, 1);
        s.activeTransientRangeSession = ActiveTransientRangeSession{
            QStringLiteral("practice:transient:0"), word, QStringLiteral("practice:tx:0"),
            QStringLiteral("practice:occ:0"), Reason::startTransientRange};
    });

    return {
        {"tap_in_transcript_seeks_keeping_playing_state", transcriptState(0),
         PlaybackRuntimeTapSentence{3, 3500ms, QStringLiteral("tap-1")},
         commanded(with(transcriptState(0),
                        [&](auto &s) {
                            s.nextGeneration = 1;
                            s.pendingUserSeek =
                                seekTx(tx(1), 3500ms, Reason::tapSentence, 3, tappedThree, occ(1));
                            s.processedEffectKeys = {tapKey};
                            s.currentSentenceIndex = 3;
                            s.currentOccurrenceId = occ(1);
                        }),
                   tapCommands)},
        {"tap_moves_single_loop_with_count_zero", looping,
         PlaybackRuntimeTapSentence{4, 4500ms, std::nullopt},
         commanded(with(looping,
                        [&](auto &s) {
                            s.nextGeneration = 1;
                            s.pendingUserSeek =
                                seekTx(tx(1), 4500ms, Reason::replaceSingleSentenceTarget, 4,
                                       tappedFour, occ(1));
                            s.processedEffectKeys = keysOf(retargetCommands);
                            s.loopPolicy = single(4, 0, 3, RuntimeFullLoop{1, 2});
                            s.currentSentenceIndex = 4;
                            s.currentOccurrenceId = occ(1);
                        }),
                   retargetCommands)},
        {"tap_in_practice_pauses_first", busyPractice,
         PlaybackRuntimeTapSentence{2, 2500ms, std::nullopt},
         commanded(with(busyPractice,
                        [&](auto &s) {
                            s.nextGeneration = 1;
                            s.pendingUserSeek = seekTx(practiceTx, 2500ms, Reason::tapSentence, 2,
                                                       practiceTwo, practiceOcc);
                            s.processedEffectKeys = keysOf(practiceTapCommands);
                            s.currentSentenceIndex = 2;
                            s.currentOccurrenceId = practiceOcc;
                            s.activeTransientRangeSession.reset();
                        }),
                   practiceTapCommands)},
        {"start_sentence_range_only_takes_a_new_occurrence", busyPractice,
         PlaybackRuntimeStartSentenceRange{2, 2500ms, 3500ms, std::nullopt},
         updated(with(busyPractice,
                      [&](auto &s) {
                          s.nextGeneration = 1;
                          s.currentSentenceIndex = 2;
                          s.currentOccurrenceId = practiceOcc;
                          s.pendingUserSeek.reset();
                          s.activeTransientRangeSession.reset();
                      }))},
        {"start_transient_range_seeks_and_plays",
         with(practiceState(), [](auto &s) { s.currentSentenceIndex = 5; }),
         PlaybackRuntimeStartTransientRange{word, 2700ms, QStringLiteral("word-1")},
         commanded(with(practiceState(),
                        [&](auto &s) {
                            s.currentSentenceIndex = 5;
                            s.nextGeneration = 1;
                            s.activeTransientRangeSession = ActiveTransientRangeSession{
                                QStringLiteral("practice:transient:1"), word, practiceTx,
                                practiceOcc, Reason::startTransientRange};
                            s.pendingUserSeek =
                                seekTx(practiceTx, 2700ms, Reason::startTransientRange,
                                       std::nullopt, word, practiceOcc);
                            s.currentOccurrenceId = practiceOcc;
                            s.processedEffectKeys = keysOf(transientCommands);
                        }),
                   transientCommands)},
    };
}

// A practice state playing word range "w1" (occurrence practice:occ:1) on sentence 5 inside a
// single-sentence loop, as the transient start above leaves it.
PlaybackRuntimeState playingWord()
{
    PlaybackRuntimeState state = practiceState();
    const RuntimeWordRange word{2, 2700ms, 3000ms, QStringLiteral("w1")};
    state.currentSentenceIndex = 5;
    state.loopPolicy = single(5, 1, 3);
    state.nextGeneration = 1;
    state.activeTransientRangeSession =
        ActiveTransientRangeSession{QStringLiteral("practice:transient:1"), word, tx(1, "practice"),
                                    occ(1, "practice"), Reason::startTransientRange};
    state.pendingUserSeek = seekTx(tx(1, "practice"), 2700ms, Reason::startTransientRange,
                                   std::nullopt, word, occ(1, "practice"));
    state.currentOccurrenceId = occ(1, "practice");
    return state;
}

std::vector<ReducerRow> transientEndRows()
{
    const QString occurrence = occ(1, "practice");
    const RuntimeWordRange word{2, 2700ms, 3000ms, QStringLiteral("w1")};
    const QString pauseKey =
        effect("practice", QStringLiteral("word:w1"), occurrence, "transientRangeEnded", "pause");
    const PlaybackRuntimeState ended = with(playingWord(), [&](auto &s) {
        s.activeTransientRangeSession.reset();
        s.pendingUserSeek.reset();
        s.currentOccurrenceId.reset();
        s.completedOccurrenceIds.insert(occurrence);
        s.processedEffectKeys.insert(pauseKey);
    });
    const PlaybackRuntimeState pauseAlreadyIssued =
        with(playingWord(), [&](auto &s) { s.processedEffectKeys.insert(pauseKey); });
    return {
        {"transient_end_pauses_in_place_and_leaves_sentence_and_loop", playingWord(),
         PlaybackRuntimeRangeEnded{word, occurrence,
                                   PlaybackRuntimeCompletionSource::positionBoundary,
                                   QStringLiteral("end-1")},
         commanded(ended, {PlaybackRuntimePauseCommand{keyed(Reason::transientRangeEnded,
                                                             tx(1, "practice"), occurrence,
                                                             pauseKey, QStringLiteral("end-1"))}})},
        {"transient_end_reported_again_is_unchanged", ended,
         PlaybackRuntimeRangeEnded{word, occurrence,
                                   PlaybackRuntimeCompletionSource::adapterCompleted, std::nullopt},
         unchangedDecision(ended)},
        {"transient_end_of_another_word_is_unchanged", playingWord(),
         PlaybackRuntimeRangeEnded{RuntimeWordRange{2, 2700ms, 3000ms, QStringLiteral("w2")},
                                   occurrence, PlaybackRuntimeCompletionSource::positionBoundary,
                                   std::nullopt},
         unchangedDecision(playingWord())},
        {"transient_end_with_pause_already_issued_completes_silently", pauseAlreadyIssued,
         PlaybackRuntimeRangeEnded{word, occurrence,
                                   PlaybackRuntimeCompletionSource::positionBoundary, std::nullopt},
         commanded(ended, {})},
    };
}

// A state playing sentence `sentence` as primary range occurrence `generation`.
PlaybackRuntimeState playingRange(PlaybackRuntimeState state, int sentence, int generation)
{
    const char *session =
        state.context == PlaybackRuntimeContext::transcript ? "runtime" : "practice";
    state.nextGeneration = generation;
    state.currentSentenceIndex = sentence;
    state.currentOccurrenceId = occ(generation, session);
    return state;
}

std::vector<ReducerRow> primaryEndRows()
{
    std::vector<ReducerRow> rows;
    const auto ending = [](const PlaybackRuntimeState &given,
                           QList<PlaybackRuntimeCommand> commands,
                           std::optional<RuntimeLoopPolicy> loop = std::nullopt,
                           std::optional<int> current = std::nullopt) {
        PlaybackRuntimeState next = given;
        const QString occurrence = *given.currentOccurrenceId;
        next.currentOccurrenceId.reset();
        next.completedOccurrenceIds.insert(occurrence);
        next.processedEffectKeys.unite(keysOf(commands));
        if (loop)
            next.loopPolicy = *loop;
        if (current)
            next.currentSentenceIndex = current;
        return commanded(std::move(next), std::move(commands));
    };

    // Outside any loop.
    {
        const PlaybackRuntimeState given = playingRange(practiceState(), 2, 1);
        const QString o = occ(1, "practice");
        const RuntimeSentenceRange range{2, 2500ms, 3500ms};
        const auto m = [&](const char *type) {
            return keyed(
                Reason::sentenceRangeEnded, std::nullopt, o,
                effect("practice", QStringLiteral("sentence:2"), o, "sentenceRangeEnded", type),
                QStringLiteral("end-1"));
        };
        const PlaybackRuntimeDecision first =
            ending(given, {PlaybackRuntimeRecordSentencePlayCommand{2, m("recordSentencePlay")},
                           PlaybackRuntimePauseCommand{m("pause")},
                           seekTo(2500ms, m("seek"), 2, After::pause, range)});
        const PlaybackRuntimeRangeEnded event{
            range, o, PlaybackRuntimeCompletionSource::adapterCompleted, QStringLiteral("end-1")};
        rows.push_back(
            {"practice_range_end_records_then_rests_paused_at_its_begin", given, event, first});
        rows.push_back({"practice_range_end_reported_twice_is_unchanged", first.state, event,
                        unchangedDecision(first.state)});
        rows.push_back({"range_end_of_earlier_occurrence_is_unchanged",
                        playingRange(practiceState(), 3, 2), event,
                        unchangedDecision(playingRange(practiceState(), 3, 2))});

        // Keys already issued are not issued again.
        const PlaybackRuntimeState partlyIssued = with(given, [&](auto &s) {
            s.processedEffectKeys.insert(*m("recordSentencePlay").effectKey);
        });
        PlaybackRuntimeDecision rest =
            ending(partlyIssued, {PlaybackRuntimePauseCommand{m("pause")},
                                  seekTo(2500ms, m("seek"), 2, After::pause, range)});
        rows.push_back({"effects_already_issued_are_dropped", partlyIssued, event, rest});
    }
    {
        const PlaybackRuntimeState given = playingRange(transcriptState(), 2, 1);
        const RuntimeSentenceRange range{2, 2500ms, std::nullopt};
        rows.push_back(
            {"transcript_range_end_outside_loop_only_records", given,
             PlaybackRuntimeRangeEnded{
                 range, occ(1), PlaybackRuntimeCompletionSource::positionBoundary, std::nullopt},
             ending(given, {PlaybackRuntimeRecordSentencePlayCommand{
                               2, keyed(Reason::sentenceRangeEnded, std::nullopt, occ(1),
                                        effect("runtime", QStringLiteral("sentence:2"), occ(1),
                                               "sentenceRangeEnded", "recordSentencePlay"))}})});
        const PlaybackRuntimeState abGiven = playingRange(practiceState(), 2, 1);
        rows.push_back({"ab_range_end_only_completes_its_occurrence", abGiven,
                        PlaybackRuntimeRangeEnded{
                            RuntimeAbRange{2500ms, 4500ms}, occ(1, "practice"),
                            PlaybackRuntimeCompletionSource::positionBoundary, std::nullopt},
                        ending(abGiven, {})});
    }

    // Inside a single-sentence loop on the ended sentence; the pending tap's transaction is
    // carried in the metadata.
    const auto inLoop = [](PlaybackRuntimeState base, int sentence, int played,
                           std::optional<int> target) {
        PlaybackRuntimeState state = playingRange(std::move(base), sentence, 1);
        const char *session =
            state.context == PlaybackRuntimeContext::transcript ? "runtime" : "practice";
        state.loopPolicy = single(sentence, played, target);
        state.pendingUserSeek = seekTx(tx(1, session), 0ms, Reason::tapSentence, sentence,
                                       std::nullopt, occ(1, session));
        return state;
    };
    const auto loopMeta = [](const char *session, int sentence, const char *reason,
                             const char *type, Reason value) {
        const QString range = QStringLiteral("sentence:") + QString::number(sentence);
        return keyed(value, tx(1, session), occ(1, session),
                     effect(session, range, occ(1, session), reason, type));
    };
    const auto record = [&](const char *session, int sentence) {
        return PlaybackRuntimeRecordSentencePlayCommand{
            sentence, keyed(Reason::sentenceRangeEnded, tx(1, session), occ(1, session),
                            effect(session, QStringLiteral("sentence:") + QString::number(sentence),
                                   occ(1, session), "sentenceRangeEnded", "recordSentencePlay"))};
    };
    const auto endOf = [](const PlaybackRuntimeState &state, int sentence, RuntimeDuration begin) {
        return PlaybackRuntimeRangeEnded{
            RuntimeSentenceRange{sentence, begin, std::nullopt}, *state.currentOccurrenceId,
            PlaybackRuntimeCompletionSource::positionBoundary, std::nullopt};
    };
    {
        const PlaybackRuntimeState given = inLoop(practiceState(), 2, 0, 3);
        const RuntimeSentenceRange range{2, 2500ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopReplay;
        rows.push_back(
            {"practice_loop_replay_pauses_rewinds_and_plays", given, endOf(given, 2, 2500ms),
             ending(given,
                    {record("practice", 2),
                     PlaybackRuntimePauseCommand{
                         loopMeta("practice", 2, "singleSentenceLoopReplay", "pause", r)},
                     seekTo(2500ms, loopMeta("practice", 2, "singleSentenceLoopReplay", "seek", r),
                            2, After::play, range),
                     PlaybackRuntimePlayCommand{
                         loopMeta("practice", 2, "singleSentenceLoopReplay", "play", r)}},
                    single(2, 1, 3))});
    }
    {
        const PlaybackRuntimeState given = inLoop(practiceState(), 2, 2, 3);
        const RuntimeSentenceRange range{2, 2500ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopCompleted;
        rows.push_back(
            {"practice_loop_done_rests_paused_at_begin", given, endOf(given, 2, 2500ms),
             ending(
                 given,
                 {record("practice", 2),
                  PlaybackRuntimePauseCommand{
                      loopMeta("practice", 2, "singleSentenceLoopCompleted", "pause", r)},
                  seekTo(2500ms, loopMeta("practice", 2, "singleSentenceLoopCompleted", "seek", r),
                         2, After::pause, range)},
                 single(2, 0, 3))});
    }
    {
        const PlaybackRuntimeState given = inLoop(transcriptState(), 2, 2, 3);
        const RuntimeSentenceRange nextRange{3, 3500ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopCompleted;
        rows.push_back(
            {"transcript_loop_done_moves_on_to_next_sentence", given, endOf(given, 2, 2500ms),
             ending(
                 given,
                 {record("runtime", 2),
                  seekTo(3500ms, loopMeta("runtime", 3, "singleSentenceLoopCompleted", "seek", r),
                         3, After::play, nextRange),
                  PlaybackRuntimePlayCommand{
                      loopMeta("runtime", 3, "singleSentenceLoopCompleted", "play", r)}},
                 single(3, 0, 3), 3)});
    }
    {
        const PlaybackRuntimeState given = inLoop(transcriptState(), 7, 2, 3);
        const RuntimeSentenceRange range{7, 7500ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopCompleted;
        rows.push_back(
            {"transcript_loop_done_on_last_sentence_rests_at_its_end", given,
             endOf(given, 7, 7500ms),
             ending(
                 given,
                 {record("runtime", 7),
                  PlaybackRuntimePauseCommand{
                      loopMeta("runtime", 7, "singleSentenceLoopCompleted", "pause", r)},
                  seekTo(8500ms, loopMeta("runtime", 7, "singleSentenceLoopCompleted", "seek", r),
                         7, After::pause, range)},
                 single(7, 0, 3))});
    }
    {
        const PlaybackRuntimeState given = inLoop(transcriptState(), 2, 0, std::nullopt);
        const RuntimeSentenceRange range{2, 2500ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopReplay;
        rows.push_back(
            {"transcript_unlimited_loop_replays_without_pausing", given, endOf(given, 2, 2500ms),
             ending(given,
                    {record("runtime", 2),
                     seekTo(2500ms, loopMeta("runtime", 2, "singleSentenceLoopReplay", "seek", r),
                            2, After::play, range),
                     PlaybackRuntimePlayCommand{
                         loopMeta("runtime", 2, "singleSentenceLoopReplay", "play", r)}},
                    single(2, 0, std::nullopt))});
    }
    {
        // A range without a begin cannot be replayed: only the play is recorded.
        const PlaybackRuntimeState given = inLoop(transcriptState(), 2, 0, 3);
        rows.push_back({"loop_range_without_begin_only_records", given,
                        PlaybackRuntimeRangeEnded{
                            RuntimeSentenceRange{2, std::nullopt, std::nullopt}, occ(1),
                            PlaybackRuntimeCompletionSource::positionBoundary, std::nullopt},
                        ending(given, {record("runtime", 2)})});
    }

    // Counts at and just below the largest int end as an ordinary large count does, and an
    // unlimited count at the largest int stays there.
    constexpr int kMaxCount = std::numeric_limits<int>::max();
    for (const int played : {1000, kMaxCount - 1, kMaxCount}) {
        const PlaybackRuntimeState given = inLoop(transcriptState(), 2, played, 3);
        const RuntimeSentenceRange nextRange{3, 3500ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopCompleted;
        rows.push_back(
            {"transcript_loop_done_from_count_" + std::to_string(played), given,
             endOf(given, 2, 2500ms),
             ending(
                 given,
                 {record("runtime", 2),
                  seekTo(3500ms, loopMeta("runtime", 3, "singleSentenceLoopCompleted", "seek", r),
                         3, After::play, nextRange),
                  PlaybackRuntimePlayCommand{
                      loopMeta("runtime", 3, "singleSentenceLoopCompleted", "play", r)}},
                 single(3, 0, 3), 3)});
    }
    {
        const PlaybackRuntimeState given = inLoop(practiceState(), 2, kMaxCount - 2, kMaxCount);
        const RuntimeSentenceRange range{2, 2500ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopReplay;
        rows.push_back(
            {"practice_loop_replays_up_to_count_max", given, endOf(given, 2, 2500ms),
             ending(given,
                    {record("practice", 2),
                     PlaybackRuntimePauseCommand{
                         loopMeta("practice", 2, "singleSentenceLoopReplay", "pause", r)},
                     seekTo(2500ms, loopMeta("practice", 2, "singleSentenceLoopReplay", "seek", r),
                            2, After::play, range),
                     PlaybackRuntimePlayCommand{
                         loopMeta("practice", 2, "singleSentenceLoopReplay", "play", r)}},
                    single(2, kMaxCount - 1, kMaxCount))});
    }
    for (const int played : {kMaxCount - 1, kMaxCount}) {
        const PlaybackRuntimeState given = inLoop(practiceState(), 2, played, kMaxCount);
        const RuntimeSentenceRange range{2, 2500ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopCompleted;
        rows.push_back(
            {"practice_loop_with_target_max_done_from_count_" + std::to_string(played), given,
             endOf(given, 2, 2500ms),
             ending(
                 given,
                 {record("practice", 2),
                  PlaybackRuntimePauseCommand{
                      loopMeta("practice", 2, "singleSentenceLoopCompleted", "pause", r)},
                  seekTo(2500ms, loopMeta("practice", 2, "singleSentenceLoopCompleted", "seek", r),
                         2, After::pause, range)},
                 single(2, 0, kMaxCount))});
    }
    {
        const PlaybackRuntimeState given = inLoop(transcriptState(), 2, kMaxCount, std::nullopt);
        const RuntimeSentenceRange range{2, 2500ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopReplay;
        rows.push_back(
            {"transcript_unlimited_loop_at_count_max_keeps_its_count", given,
             endOf(given, 2, 2500ms),
             ending(given,
                    {record("runtime", 2),
                     seekTo(2500ms, loopMeta("runtime", 2, "singleSentenceLoopReplay", "seek", r),
                            2, After::play, range),
                     PlaybackRuntimePlayCommand{
                         loopMeta("runtime", 2, "singleSentenceLoopReplay", "play", r)}},
                    single(2, kMaxCount, std::nullopt))});
    }
    {
        // A sentence numbered at the limit has no sentence after it, so a finished loop there
        // rests at its end like on the last sentence.
        PlaybackRuntimeState base = transcriptState();
        base.loadedSentenceRanges.append({9000ms, 9500ms, kMaxCount});
        const PlaybackRuntimeState given = inLoop(base, kMaxCount, 2, 3);
        const RuntimeSentenceRange range{kMaxCount, 9000ms, std::nullopt};
        const Reason r = Reason::singleSentenceLoopCompleted;
        rows.push_back(
            {"transcript_loop_done_on_sentence_max_rests_at_its_end", given,
             endOf(given, kMaxCount, 9000ms),
             ending(
                 given,
                 {record("runtime", kMaxCount),
                  PlaybackRuntimePauseCommand{
                      loopMeta("runtime", kMaxCount, "singleSentenceLoopCompleted", "pause", r)},
                  seekTo(9500ms,
                         loopMeta("runtime", kMaxCount, "singleSentenceLoopCompleted", "seek", r),
                         kMaxCount, After::pause, range)},
                 single(kMaxCount, 0, 3))});
    }
    return rows;
}

class RangeTable : public ::testing::TestWithParam<ReducerRow>
{};

TEST_P(RangeTable, GivesTheExactDecision)
{
    const ReducerRow &row = GetParam();
    expectDecision(reducePlaybackRuntime(row.given, row.event), row.expected);
}

INSTANTIATE_TEST_SUITE_P(TapAndStart, RangeTable, ::testing::ValuesIn(tapAndStartRows()), rowName);
INSTANTIATE_TEST_SUITE_P(TransientEnd, RangeTable, ::testing::ValuesIn(transientEndRows()),
                         rowName);
INSTANTIATE_TEST_SUITE_P(PrimaryEnd, RangeTable, ::testing::ValuesIn(primaryEndRows()), rowName);

} // namespace
} // namespace velmo::runtime_test
