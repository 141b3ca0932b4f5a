// The runtime keeps its values in the base's optional holder and prints them with the base's
// record text, so a record of the data models' kind can hold and print runtime values.

#include "core/time/date_time.h"
#include "core/utils/record_text.h"
#include "core/utils/shared_optional.h"
#include "features/player/play_loop/seek_transaction.h"
#include "runtime_test_support.h"

#include <type_traits>

namespace velmo::runtime_test {
namespace {

using namespace std::chrono_literals;

static_assert(
    std::is_same_v<decltype(RuntimeSingleSentenceLoop::range), SharedOptional<RuntimeLoopPolicy>>);

// Shaped like a data-model record: the loop a transcript was left in.
struct SavedLoop
{
    QString transcriptId;
    SharedOptional<RuntimeLoopPolicy> policy;
    std::optional<RuntimeDuration> position;
    QList<PlaybackRuntimeRange> played;
    DateTime savedAt;

    bool operator==(const SavedLoop &) const = default;

    QString toString() const
    {
        return RecordText("SavedLoop")
            .field("transcriptId", transcriptId)
            .field("policy", policy)
            .field("position", position)
            .field("played", played)
            .field("savedAt", savedAt)
            .take();
    }
};

TEST(RuntimeValuesInBaseRecords, PrintInsideARecordOfTheModelsKind)
{
    const SavedLoop saved{QStringLiteral("t-1"),
                          RuntimeLoopPolicy(single(2, 1, 3, RuntimeFullLoop{0, std::nullopt})),
                          61'500ms,
                          {RuntimeSentenceRange{2, 2500ms, std::nullopt}, RuntimeAbRange{1s, 2s}},
                          DateTime::fromMillisecondsSinceEpoch(0, true)};
    EXPECT_EQ(saved.toString(),
              QStringLiteral(
                  "SavedLoop(transcriptId: t-1, policy: RuntimeLoopPolicy.singleSentence("
                  "sentenceIndex: 2, playedCount: 1, targetCount: 3, range: "
                  "RuntimeLoopPolicy.full(playedCount: 0, targetCount: null)), position: "
                  "0:01:01.500000, played: [PlaybackRuntimeRange.sentence(sentenceIndex: 2, "
                  "begin: 0:00:02.500000, end: null), PlaybackRuntimeRange.abRange(begin: "
                  "0:00:01.000000, end: 0:00:02.000000)], savedAt: 1970-01-01T00:00:00.000Z)"));
    SavedLoop empty;
    empty.transcriptId = QStringLiteral("t-2");
    EXPECT_EQ(empty.toString(),
              QStringLiteral("SavedLoop(transcriptId: t-2, policy: null, position: null, played: "
                             "[], savedAt: 1970-01-01T00:00:00.000Z)"));

    // The holder compares by content, also across separately built copies.
    SavedLoop rebuilt = saved;
    rebuilt.policy = RuntimeLoopPolicy(single(2, 1, 3, RuntimeFullLoop{0, std::nullopt}));
    EXPECT_EQ(rebuilt, saved);
    rebuilt.policy = std::nullopt;
    EXPECT_NE(rebuilt, saved);
}

TEST(RuntimeValuesInBaseRecords, RuntimeRecordsHoldingEachOtherPrintThroughTheBase)
{
    const PlaybackRuntimeCommand seek =
        seekTo(-1500ms, meta(Reason::tapSentence, tx(3)), 4, After::play,
               RuntimeWordRange{4, 4500ms, std::nullopt, QStringLiteral("w-7")});
    const SeekTransaction arrival{SeekInitiator::manual, ArrivalCondition::nearPosition(90min),
                                  true};
    EXPECT_EQ(RecordText("Log")
                  .field("commands", QList<PlaybackRuntimeCommand>{seek})
                  .field("arrival", std::optional<SeekTransaction>(arrival))
                  .take(),
              QStringLiteral(
                  "Log(commands: [PlaybackRuntimeCommand.seek(position: -0:00:01.500000, "
                  "metadata: PlaybackCommandMetadata(reason: tapSentence, transactionId: "
                  "runtime:tx:3, occurrenceId: null, effectKey: null, sourceEventId: null), "
                  "targetIndex: 4, targetRange: PlaybackRuntimeRange.wordRange(sentenceIndex: 4, "
                  "begin: 0:00:04.500000, end: null, id: w-7), afterSeek: play)], arrival: "
                  "SeekTransaction(initiator: manual, arrival: ArrivalCondition.nearPosition("
                  "target: 1:30:00.000000, tolerance: 0:00:00.250000), requirePlaying: true))"));
}

} // namespace
} // namespace velmo::runtime_test
