// The reducer's rules as a table: each row a state, one event and the exact decision. Sentence
// windows are those of eightSentences() (a gap lies between sentences 1 and 2).

#include "runtime_test_support.h"

namespace velmo::runtime_test {
namespace {

using namespace std::chrono_literals;

std::vector<ReducerRow> loopConfigRows()
{
    const PlaybackRuntimeState running = with(transcriptState(2), [](auto &s) {
        s.loopPolicy = single(2, 1, 3);
        s.pendingLoopSeek = seekTx(tx(4), 2500ms, Reason::singleSentenceLoopReplay, 2);
    });
    const auto changed = [](PlaybackRuntimeState s, RuntimeLoopPolicy policy, bool dropSeek) {
        s.loopPolicy = std::move(policy);
        if (dropSeek)
            s.pendingLoopSeek.reset();
        return updated(std::move(s));
    };
    return {
        {"same_policy_with_progress_is_unchanged", running,
         PlaybackRuntimeLoopConfigChanged{single(2, 1, 3)}, unchangedDecision(running)},
        {"other_played_count_keeps_loop_seek", running,
         PlaybackRuntimeLoopConfigChanged{single(2, 2, 3)},
         changed(running, single(2, 2, 3), false)},
        {"other_sentence_keeps_loop_seek", running,
         PlaybackRuntimeLoopConfigChanged{single(5, 1, 3)},
         changed(running, single(5, 1, 3), false)},
        {"other_target_drops_loop_seek", running, PlaybackRuntimeLoopConfigChanged{single(2, 1, 4)},
         changed(running, single(2, 1, 4), true)},
        {"enclosing_range_added_drops_loop_seek", running,
         PlaybackRuntimeLoopConfigChanged{single(2, 1, 3, RuntimeFullLoop{0, 2})},
         changed(running, single(2, 1, 3, RuntimeFullLoop{0, 2}), true)},
        {"other_kind_drops_loop_seek", running,
         PlaybackRuntimeLoopConfigChanged{RuntimeFullLoop{1, 3}},
         changed(running, RuntimeFullLoop{1, 3}, true)},
    };
}

std::vector<ReducerRow> completionRows()
{
    const ActiveTransientRangeSession transient{
        QStringLiteral("runtime:transient:1"),
        RuntimeWordRange{2, 2600ms, 2900ms, QStringLiteral("w")}, tx(1), occ(1),
        Reason::startTransientRange};
    const PlaybackRuntimeState atEnd = transcriptState(7);
    const auto fullLoop = [](int played, std::optional<int> target) {
        return with(transcriptState(7),
                    [=](auto &s) { s.loopPolicy = RuntimeFullLoop{played, target}; });
    };
    return {
        {"practice_context_is_unchanged", practiceState(), PlaybackRuntimeCompleted{},
         unchangedDecision(practiceState())},
        {"transient_range_active_is_unchanged",
         with(atEnd, [&](auto &s) { s.activeTransientRangeSession = transient; }),
         PlaybackRuntimeCompleted{},
         unchangedDecision(
             with(atEnd, [&](auto &s) { s.activeTransientRangeSession = transient; }))},
        {"completion_seek_pending_is_unchanged",
         with(atEnd,
              [](auto &s) {
                  s.pendingCompletionSeek = seekTx(tx(1), 0ms, Reason::mediaCompleted, 0);
              }),
         PlaybackRuntimeCompleted{},
         unchangedDecision(with(atEnd,
                                [](auto &s) {
                                    s.pendingCompletionSeek =
                                        seekTx(tx(1), 0ms, Reason::mediaCompleted, 0);
                                }))},
        {"without_loop_pauses_then_rewinds_paused", atEnd, PlaybackRuntimeCompleted{},
         commanded(with(atEnd,
                        [](auto &s) {
                            s.nextGeneration = 1;
                            s.currentSentenceIndex = 0;
                            s.pendingCompletionSeek = seekTx(tx(1), 0ms, Reason::mediaCompleted, 0);
                        }),
                   {PlaybackRuntimePauseCommand{meta(Reason::mediaCompleted)},
                    seekTo(0ms, meta(Reason::mediaCompleted), 0, After::pause)})},
        {"single_loop_without_any_sentence_is_unchanged",
         with(transcriptState(std::nullopt),
              [](auto &s) { s.loopPolicy = single(std::nullopt, 0, 3); }),
         PlaybackRuntimeCompleted{},
         unchangedDecision(with(transcriptState(std::nullopt),
                                [](auto &s) { s.loopPolicy = single(std::nullopt, 0, 3); }))},
        {"full_loop_first_of_two_restarts", fullLoop(0, 2), PlaybackRuntimeCompleted{},
         commanded(with(fullLoop(0, 2),
                        [](auto &s) {
                            s.nextGeneration = 1;
                            s.currentSentenceIndex = 0;
                            s.loopPolicy = RuntimeFullLoop{1, 2};
                            s.pendingLoopSeek = seekTx(tx(1), 0ms, Reason::fullLoopRestart, 0);
                        }),
                   {seekTo(0ms, meta(Reason::fullLoopRestart, tx(1)), 0, After::play),
                    save(meta(Reason::fullLoopRestart, tx(1)))})},
        {"full_loop_second_of_two_only_saves", fullLoop(1, 2), PlaybackRuntimeCompleted{},
         commanded(with(fullLoop(1, 2),
                        [](auto &s) {
                            s.nextGeneration = 1;
                            s.loopPolicy = RuntimeFullLoop{0, 2};
                            s.pendingLoopSeek = seekTx(tx(1), 0ms, Reason::fullLoopRestart, 0);
                        }),
                   {save(meta(Reason::fullLoopRestart, tx(1)))})},
        {"full_loop_with_loop_seek_pending_is_unchanged",
         with(fullLoop(0, 2),
              [](auto &s) { s.pendingLoopSeek = seekTx(tx(1), 0ms, Reason::fullLoopRestart, 0); }),
         PlaybackRuntimeCompleted{},
         unchangedDecision(with(
             fullLoop(0, 2),
             [](auto &s) { s.pendingLoopSeek = seekTx(tx(1), 0ms, Reason::fullLoopRestart, 0); }))},
        {"unlimited_full_loop_counts_and_saves", fullLoop(2, std::nullopt),
         PlaybackRuntimeCompleted{},
         commanded(with(fullLoop(2, std::nullopt),
                        [](auto &s) {
                            s.nextGeneration = 1;
                            s.currentSentenceIndex = 0;
                            s.loopPolicy = RuntimeFullLoop{3, std::nullopt};
                            s.pendingLoopSeek = seekTx(tx(1), 0ms, Reason::fullLoopRestart, 0);
                        }),
                   {seekTo(0ms, meta(Reason::fullLoopRestart, tx(1)), 0, After::play),
                    save(meta(Reason::fullLoopRestart, tx(1)))})},
    };
}

std::vector<ReducerRow> positionRows()
{
    const PlaybackRuntimeState rewinding = with(transcriptState(0), [](auto &s) {
        s.pendingCompletionSeek = seekTx(tx(1), 0ms, Reason::mediaCompleted, 0);
    });
    const PlaybackRuntimeState seekingToTwo = with(transcriptState(0), [](auto &s) {
        s.pendingUserSeek = seekTx(tx(1), 2500ms, Reason::manualSeek, 2);
    });
    const PlaybackRuntimeState seekingIntoGap = with(transcriptState(0), [](auto &s) {
        s.pendingUserSeek = seekTx(tx(1), 2100ms, Reason::manualSeek, 2);
    });
    const PlaybackRuntimeState settlingOnFive = with(
        transcriptState(5), [](auto &s) { s.settle = RuntimeSettleWindow{10'800, 5500ms, 5}; });
    const PlaybackRuntimeState settlingOnTwo = with(
        transcriptState(2), [](auto &s) { s.settle = RuntimeSettleWindow{10'800, 2500ms, 2}; });
    const PlaybackRuntimeState settlingOnOne = with(
        transcriptState(1), [](auto &s) { s.settle = RuntimeSettleWindow{10'800, 1000ms, 1}; });
    const PlaybackRuntimeState loopSeekInFlight = with(transcriptState(0), [](auto &s) {
        s.loopPolicy = single(0, 1, 3);
        s.pendingLoopSeek = seekTx(tx(1), 0ms, Reason::singleSentenceLoopReplay, 0);
    });
    const PlaybackRuntimeState abSeekInFlight = with(transcriptState(0), [](auto &s) {
        s.loopPolicy = RuntimeAbLoop{2500ms, 4500ms, 1, 3};
        s.pendingLoopSeek =
            seekTx(tx(1), 2500ms, Reason::abLoopReachedEnd, 0, RuntimeAbRange{2500ms, 4500ms});
    });
    const PlaybackRuntimeState loopOnThreeLandedOnSeven =
        with(transcriptState(7), [](auto &s) { s.loopPolicy = single(3, 0, std::nullopt); });
    const PlaybackRuntimeState userSeekOverLoop = with(transcriptState(0), [](auto &s) {
        s.loopPolicy = single(0, 0, 3);
        s.pendingUserSeek = seekTx(tx(1), 5500ms, Reason::manualSeek, 5);
    });
    const PlaybackRuntimeState dragWithoutSentence = with(transcriptState(0), [](auto &s) {
        s.pendingUserSeek = seekTx(tx(1), 5000ms, Reason::progressDrag, std::nullopt);
    });
    const PlaybackRuntimeState pausedInLoop =
        with(transcriptState(0, false), [](auto &s) { s.loopPolicy = single(0, 0, 3); });
    const PlaybackRuntimeState transientPlaying = with(transcriptState(2), [](auto &s) {
        s.activeTransientRangeSession =
            ActiveTransientRangeSession{QStringLiteral("runtime:transient:1"),
                                        RuntimeWordRange{2, 2600ms, 2900ms, QStringLiteral("w")},
                                        tx(1), occ(1), Reason::startTransientRange};
    });

    const auto rejected = rejectedDecision;
    const auto held = heldDecision;
    return {
        {"sentence_position_clears_completion_seek", rewinding, position(1500ms),
         updated(with(rewinding,
                      [](auto &s) {
                          s.pendingCompletionSeek.reset();
                          s.currentSentenceIndex = 1;
                      }))},
        {"gap_position_keeps_completion_seek", rewinding, position(2200ms), rejected(rewinding)},
        {"user_seek_arrives_40ms_before_target_sentence", seekingToTwo, position(2460ms, 5000),
         updated(with(seekingToTwo,
                      [](auto &s) {
                          s.currentSentenceIndex = 2;
                          s.pendingUserSeek.reset();
                          s.settle = RuntimeSettleWindow{5800, 2500ms, 2};
                      }))},
        {"user_seek_60ms_before_target_sentence_is_held", seekingToTwo, position(2440ms, 5000),
         rejected(seekingToTwo)},
        {"user_seek_in_gap_arrives_at_250ms", seekingIntoGap, position(2350ms),
         updated(with(seekingIntoGap,
                      [](auto &s) {
                          s.currentSentenceIndex = 2;
                          s.pendingUserSeek.reset();
                      }))},
        {"user_seek_in_gap_is_held_at_251ms", seekingIntoGap, position(2351ms),
         rejected(seekingIntoGap)},
        {"settle_rejects_earlier_sentence_until_it_closes", settlingOnFive,
         position(3000ms, 10'799), rejected(settlingOnFive)},
        {"settle_accepts_earlier_sentence_once_closed", settlingOnFive, position(3000ms, 10'800),
         updated(with(settlingOnFive,
                      [](auto &s) {
                          s.settle.reset();
                          s.currentSentenceIndex = 2;
                      }))},
        {"position_without_clock_clears_settle", settlingOnFive, position(3000ms),
         updated(with(settlingOnFive,
                      [](auto &s) {
                          s.settle.reset();
                          s.currentSentenceIndex = 2;
                      }))},
        {"settle_sentence_end_clears_and_moves_to_sentence_beginning_there", settlingOnTwo,
         position(3500ms, 10'000),
         updated(with(settlingOnTwo,
                      [](auto &s) {
                          s.settle.reset();
                          s.currentSentenceIndex = 3;
                      }))},
        {"settle_sentence_end_before_gap_clears_but_is_rejected", settlingOnOne,
         position(2000ms, 10'000),
         rejected(with(settlingOnOne, [](auto &s) { s.settle.reset(); }))},
        {"paused_past_looped_sentence_end_does_not_end_loop", pausedInLoop, position(1200ms),
         updated(with(pausedInLoop, [](auto &s) { s.currentSentenceIndex = 1; }))},
        {"transient_range_holds_positions", transientPlaying, position(3000ms),
         unchangedDecision(transientPlaying)},
        {"practice_positions_are_ignored", practiceState(), position(1500ms),
         held(practiceState())},
        {"single_loop_seek_in_flight_holds_stale_position", loopSeekInFlight, position(1200ms),
         held(loopSeekInFlight)},
        {"single_loop_seek_arrival_clears_it", loopSeekInFlight, position(100ms),
         held(with(loopSeekInFlight, [](auto &s) { s.pendingLoopSeek.reset(); }))},
        {"ab_loop_seek_arrives_50ms_before_range", abSeekInFlight, position(2450ms),
         rejected(with(abSeekInFlight, [](auto &s) { s.pendingLoopSeek.reset(); }))},
        {"ab_loop_seek_not_arrived_51ms_before_range", abSeekInFlight, position(2449ms),
         rejected(abSeekInFlight)},
        {"loop_not_moved_after_user_seek_landed_elsewhere_replays_its_sentence",
         loopOnThreeLandedOnSeven, position(7600ms),
         commanded(
             with(loopOnThreeLandedOnSeven,
                  [](auto &s) {
                      s.nextGeneration = 1;
                      s.currentSentenceIndex = 3;
                      s.pendingLoopSeek =
                          seekTx(tx(1), 3500ms, Reason::singleSentenceLoopReplay, 3);
                  }),
             {seekTo(3500ms, meta(Reason::singleSentenceLoopReplay, tx(1)), 3, After::play)})},
        {"pending_user_seek_suppresses_loop_boundary", userSeekOverLoop, position(1200ms),
         rejected(userSeekOverLoop)},
        {"user_seek_without_sentence_does_not_hold_positions", dragWithoutSentence,
         position(1500ms),
         updated(with(dragWithoutSentence, [](auto &s) { s.currentSentenceIndex = 1; }))},
        {"position_inside_current_sentence_is_ignored", transcriptState(2), position(2460ms),
         held(transcriptState(2))},
    };
}

std::vector<ReducerRow> seekAndPlayingRows()
{
    const ActiveTransientRangeSession transient{
        QStringLiteral("runtime:transient:1"),
        RuntimeWordRange{2, 2600ms, 2900ms, QStringLiteral("w")}, tx(1), occ(1),
        Reason::startTransientRange};
    const PlaybackRuntimeState looping = with(transcriptState(0), [&](auto &s) {
        s.nextGeneration = 3;
        s.loopPolicy = single(0, 1, 3);
        s.pendingLoopSeek = seekTx(tx(3), 0ms, Reason::singleSentenceLoopReplay, 0);
        s.activeTransientRangeSession = transient;
    });
    const PlaybackRuntimeState seeking = with(transcriptState(5), [](auto &s) {
        s.pendingUserSeek = seekTx(tx(1), 5500ms, Reason::manualSeek, 5);
        s.settle = RuntimeSettleWindow{100, 0ms, 0};
    });
    return {
        {"adapter_swap_keeps_loop_seek", looping,
         PlaybackRuntimeManualSeekStarted{6000ms, 5, Reason::adapterSwap, QStringLiteral("e")},
         updated(with(looping,
                      [](auto &s) {
                          s.nextGeneration = 4;
                          s.pendingUserSeek = seekTx(tx(4), 6000ms, Reason::adapterSwap, 5);
                          s.currentSentenceIndex = 5;
                          s.activeTransientRangeSession.reset();
                      }))},
        {"progress_drag_drops_loop_seek", looping,
         PlaybackRuntimeManualSeekStarted{6000ms, std::nullopt, Reason::progressDrag, std::nullopt},
         updated(with(looping,
                      [](auto &s) {
                          s.nextGeneration = 4;
                          s.pendingUserSeek =
                              seekTx(tx(4), 6000ms, Reason::progressDrag, std::nullopt);
                          s.pendingLoopSeek.reset();
                          s.activeTransientRangeSession.reset();
                      }))},
        {"manual_seek_without_target_aims_at_start", transcriptState(3),
         PlaybackRuntimeManualSeekStarted{std::nullopt, std::nullopt, Reason::manualSeek,
                                          std::nullopt},
         updated(with(transcriptState(3),
                      [](auto &s) {
                          s.nextGeneration = 1;
                          s.pendingUserSeek = seekTx(tx(1), 0ms, Reason::manualSeek, std::nullopt);
                      }))},
        {"manual_seek_ended_opens_settle", seeking, PlaybackRuntimeManualSeekEnded{9000},
         updated(with(seeking,
                      [](auto &s) {
                          s.pendingUserSeek.reset();
                          s.settle = RuntimeSettleWindow{9800, 5500ms, 5};
                      }))},
        {"manual_seek_ended_without_clock_keeps_settle", seeking, PlaybackRuntimeManualSeekEnded{},
         updated(with(seeking, [](auto &s) { s.pendingUserSeek.reset(); }))},
        {"manual_seek_ended_without_seek_is_unchanged", transcriptState(5),
         PlaybackRuntimeManualSeekEnded{9000}, unchangedDecision(transcriptState(5))},
        {"manual_seek_cancelled_clears_seek_and_settle", seeking,
         PlaybackRuntimeManualSeekCancelled{},
         updated(with(seeking,
                      [](auto &s) {
                          s.pendingUserSeek.reset();
                          s.settle.reset();
                      }))},
        {"manual_seek_cancelled_with_nothing_pending_is_unchanged", transcriptState(5),
         PlaybackRuntimeManualSeekCancelled{}, unchangedDecision(transcriptState(5))},
        {"playing_unchanged_is_unchanged", transcriptState(5), PlaybackRuntimePlayingChanged{true},
         unchangedDecision(transcriptState(5))},
        {"playing_changed_is_stored", transcriptState(5), PlaybackRuntimePlayingChanged{false},
         updated(transcriptState(5, false))},
    };
}

// The loop end steps, reached by a position past the loop's end while playing (or by completion).
std::vector<ReducerRow> loopStepRows()
{
    const auto looping = [](int current, RuntimeLoopPolicy policy) {
        return with(transcriptState(current), [&](auto &s) { s.loopPolicy = policy; });
    };
    // The step's result: generation 1 drawn, the loop seek pending, the rest as given.
    const auto stepped = [](PlaybackRuntimeState s, std::optional<int> current,
                            RuntimeLoopPolicy policy, RuntimeSeekTransaction loopSeek) {
        s.nextGeneration = 1;
        s.currentSentenceIndex = current;
        s.loopPolicy = std::move(policy);
        s.pendingLoopSeek = std::move(loopSeek);
        return s;
    };
    const auto replay = meta(Reason::singleSentenceLoopReplay, tx(1));
    const auto completed = meta(Reason::singleSentenceLoopCompleted, tx(1));
    const auto abEnd = meta(Reason::abLoopReachedEnd, tx(1));
    const auto segmentEnd = meta(Reason::segmentReachedEnd, tx(1));
    const RuntimeAbLoop wholeAb{0ms, 8500ms, 0, 2};
    const RuntimeSegmentLoop lastSegmentRound{0ms, 8500ms, 1, 2};

    std::vector<ReducerRow> rows;
    for (int played : {0, 1}) {
        rows.push_back(
            {"single_target3_end_" + std::to_string(played + 1) + "_repeats",
             looping(1, single(1, played, 3)), position(2000ms),
             commanded(stepped(looping(1, single(1, played, 3)), 1, single(1, played + 1, 3),
                               seekTx(tx(1), 1000ms, Reason::singleSentenceLoopReplay, 1)),
                       {seekTo(1000ms, replay, 1, After::play), save(replay)})});
    }
    rows.push_back({"single_target3_end_3_advances", looping(1, single(1, 2, 3)), position(2000ms),
                    commanded(stepped(looping(1, single(1, 2, 3)), 2, single(2, 0, 3),
                                      seekTx(tx(1), 2500ms, Reason::singleSentenceLoopReplay, 2)),
                              {seekTo(2500ms, replay, 2, After::play), save(replay)})});
    rows.push_back({"single_without_index_uses_current_sentence",
                    looping(1, single(std::nullopt, 0, 2)), position(2000ms),
                    commanded(stepped(looping(1, single(std::nullopt, 0, 2)), 1, single(1, 1, 2),
                                      seekTx(tx(1), 1000ms, Reason::singleSentenceLoopReplay, 1)),
                              {seekTo(1000ms, replay, 1, After::play), save(replay)})});
    rows.push_back(
        {"single_last_sentence_stops_paused_at_its_end", looping(7, single(7, 2, 3)),
         position(8500ms),
         commanded(stepped(looping(7, single(7, 2, 3)), 7, single(7, 0, 3),
                           seekTx(tx(1), 8500ms, Reason::singleSentenceLoopCompleted, 7)),
                   {seekTo(8500ms, completed, 7, After::pause), save(completed)})});
    rows.push_back(
        {"single_unlimited_replays_without_saving", looping(1, single(1, 0, std::nullopt)),
         position(2100ms),
         commanded(stepped(looping(1, single(1, 0, std::nullopt)), 1, single(1, 0, std::nullopt),
                           seekTx(tx(1), 1000ms, Reason::singleSentenceLoopReplay, 1)),
                   {seekTo(1000ms, replay, 1, After::play)})});
    rows.push_back({"single_in_ab_first_round_restarts_at_first_sentence",
                    looping(7, single(7, 0, 1, wholeAb)), position(8500ms),
                    commanded(stepped(looping(7, single(7, 0, 1, wholeAb)), 0,
                                      single(0, 0, 1, RuntimeAbLoop{0ms, 8500ms, 1, 2}),
                                      seekTx(tx(1), 0ms, Reason::singleSentenceLoopReplay, 0)),
                              {seekTo(0ms, replay, 0, After::play), save(replay)})});
    rows.push_back({"single_in_ab_last_round_rests_paused_at_first_sentence",
                    looping(7, single(7, 0, 1, RuntimeAbLoop{0ms, 8500ms, 1, 2})), position(8500ms),
                    commanded(stepped(looping(7, single(7, 0, 1, RuntimeAbLoop{0ms, 8500ms, 1, 2})),
                                      0, single(0, 0, 1, wholeAb),
                                      seekTx(tx(1), 0ms, Reason::singleSentenceLoopCompleted, 0)),
                              {seekTo(0ms, completed, 0, After::pause), save(completed)})});
    rows.push_back(
        {"single_in_unlimited_ab_keeps_its_count",
         looping(7, single(7, 0, 1, RuntimeAbLoop{0ms, 8500ms, 4, std::nullopt})), position(8500ms),
         commanded(stepped(looping(7, single(7, 0, 1, RuntimeAbLoop{0ms, 8500ms, 4, std::nullopt})),
                           0, single(0, 0, 1, RuntimeAbLoop{0ms, 8500ms, 4, std::nullopt}),
                           seekTx(tx(1), 0ms, Reason::singleSentenceLoopReplay, 0)),
                   {seekTo(0ms, replay, 0, After::play), save(replay)})});
    rows.push_back(
        {"single_in_used_up_segment_pauses_in_place", looping(7, single(7, 0, 1, lastSegmentRound)),
         position(8500ms),
         commanded(stepped(looping(7, single(7, 0, 1, lastSegmentRound)), 7,
                           single(7, 0, 1, RuntimeSegmentLoop{0ms, 8500ms, 0, 2}),
                           seekTx(tx(1), 8500ms, Reason::singleSentenceLoopCompleted, 7)),
                   {PlaybackRuntimePauseCommand{completed}, save(completed)})});
    rows.push_back({"single_in_unlimited_full_loop_counts_rounds",
                    looping(7, single(7, 0, 1, RuntimeFullLoop{2, std::nullopt})), position(8500ms),
                    commanded(stepped(looping(7, single(7, 0, 1, RuntimeFullLoop{2, std::nullopt})),
                                      0, single(0, 0, 1, RuntimeFullLoop{3, std::nullopt}),
                                      seekTx(tx(1), 0ms, Reason::singleSentenceLoopReplay, 0)),
                              {seekTo(0ms, replay, 0, After::play), save(replay)})});
    rows.push_back({"single_with_non_range_enclosing_loop_is_unchanged",
                    looping(7, single(7, 0, 1, RuntimeNoneLoop{})), position(8500ms),
                    unchangedDecision(looping(7, single(7, 0, 1, RuntimeNoneLoop{})))});
    rows.push_back({"single_loop_end_by_completion", looping(4, single(4, 0, 2)),
                    PlaybackRuntimeCompleted{},
                    commanded(stepped(looping(4, single(4, 0, 2)), 4, single(4, 1, 2),
                                      seekTx(tx(1), 4500ms, Reason::singleSentenceLoopReplay, 4)),
                              {seekTo(4500ms, replay, 4, After::play), save(replay)})});

    const RuntimeAbLoop unlimitedAb{2500ms, 4500ms, 3, std::nullopt};
    rows.push_back({"unlimited_ab_plays_on_without_saving", looping(3, unlimitedAb),
                    position(4500ms),
                    commanded(stepped(looping(3, unlimitedAb), 0, unlimitedAb,
                                      seekTx(tx(1), 2500ms, Reason::abLoopReachedEnd, 0,
                                             RuntimeAbRange{2500ms, 4500ms})),
                              {seekTo(2500ms, abEnd, 0, After::play)})});
    rows.push_back({"counted_ab_last_round_pauses_at_begin",
                    looping(3, RuntimeAbLoop{2500ms, 4500ms, 1, 2}), position(4600ms),
                    commanded(stepped(looping(3, RuntimeAbLoop{2500ms, 4500ms, 1, 2}), 0,
                                      RuntimeAbLoop{2500ms, 4500ms, 0, 2},
                                      seekTx(tx(1), 2500ms, Reason::abLoopReachedEnd, 0,
                                             RuntimeAbRange{2500ms, 4500ms})),
                              {seekTo(2500ms, abEnd, 0, After::pause), save(abEnd)})});
    rows.push_back({"ab_end_by_completion_has_no_arrival_range",
                    looping(7, RuntimeAbLoop{2500ms, 8500ms, 0, 2}), PlaybackRuntimeCompleted{},
                    commanded(stepped(looping(7, RuntimeAbLoop{2500ms, 8500ms, 0, 2}), 0,
                                      RuntimeAbLoop{2500ms, 8500ms, 1, 2},
                                      seekTx(tx(1), 2500ms, Reason::abLoopReachedEnd, 0)),
                              {seekTo(2500ms, abEnd, 0, After::play), save(abEnd)})});
    rows.push_back({"ab_without_end_has_no_position_boundary",
                    looping(7, RuntimeAbLoop{2500ms, std::nullopt, 0, 2}), position(8400ms),
                    heldDecision(looping(7, RuntimeAbLoop{2500ms, std::nullopt, 0, 2}))});

    const RuntimeSegmentLoop segmentWithoutBegin{std::nullopt, 3500ms, 0, std::nullopt};
    rows.push_back(
        {"segment_without_begin_seeks_to_zero", looping(2, segmentWithoutBegin), position(3500ms),
         commanded(
             stepped(looping(2, segmentWithoutBegin), 0,
                     RuntimeSegmentLoop{std::nullopt, 3500ms, 1, std::nullopt},
                     seekTx(tx(1), 0ms, Reason::segmentReachedEnd, 0, RuntimeAbRange{0ms, 3500ms})),
             {seekTo(0ms, segmentEnd, 0, After::play), save(segmentEnd)})});
    rows.push_back({"segment_target_reached_by_completion_pauses",
                    looping(7, RuntimeSegmentLoop{4500ms, 8500ms, 1, 2}),
                    PlaybackRuntimeCompleted{},
                    commanded(stepped(looping(7, RuntimeSegmentLoop{4500ms, 8500ms, 1, 2}), 0,
                                      RuntimeSegmentLoop{4500ms, 8500ms, 0, 2},
                                      seekTx(tx(1), 4500ms, Reason::segmentReachedEnd, 0)),
                              {seekTo(4500ms, segmentEnd, 0, After::pause), save(segmentEnd)})});
    rows.push_back({"full_loop_has_no_position_boundary", looping(7, RuntimeFullLoop{0, 2}),
                    position(9000ms), rejectedDecision(looping(7, RuntimeFullLoop{0, 2}))});
    return rows;
}

class ReducerTable : public ::testing::TestWithParam<ReducerRow>
{};

TEST_P(ReducerTable, GivesTheExactDecision)
{
    const ReducerRow &row = GetParam();
    const PlaybackRuntimeState before = row.given;
    expectDecision(reducePlaybackRuntime(row.given, row.event), row.expected);
    EXPECT_EQ(row.given, before) << "the given state must not change";
}

INSTANTIATE_TEST_SUITE_P(LoopConfig, ReducerTable, ::testing::ValuesIn(loopConfigRows()), rowName);
INSTANTIATE_TEST_SUITE_P(Completion, ReducerTable, ::testing::ValuesIn(completionRows()), rowName);
INSTANTIATE_TEST_SUITE_P(Position, ReducerTable, ::testing::ValuesIn(positionRows()), rowName);
INSTANTIATE_TEST_SUITE_P(LoopSteps, ReducerTable, ::testing::ValuesIn(loopStepRows()), rowName);
INSTANTIATE_TEST_SUITE_P(SeekAndPlaying, ReducerTable, ::testing::ValuesIn(seekAndPlayingRows()),
                         rowName);

} // namespace
} // namespace velmo::runtime_test
