// Properties over generated event sequences: the reducer is deterministic, an ignored decision
// carries no commands, a decision holds at most one seek, no effect key is issued twice, and the
// growing parts of the state only grow.

#include "runtime_test_support.h"

#include <random>

namespace velmo::runtime_test {
namespace {

using namespace std::chrono_literals;

// Draws events that make sense against the current state, including stale and repeated ones.
class EventGenerator
{
public:
    explicit EventGenerator(unsigned seed)
        : m_random(seed)
    {}

    PlaybackRuntimeEvent next(const PlaybackRuntimeState &state)
    {
        m_clockMs += pick(0, 400);
        switch (pick(0, 15)) {
        case 0:
            return PlaybackRuntimeCompleted{};
        case 1:
            return PlaybackRuntimePlayingChanged{pick(0, 1) == 1};
        case 2:
            return PlaybackRuntimeLoopConfigChanged{policy(state)};
        case 3:
            return PlaybackRuntimeManualSeekStarted{
                pick(0, 4) == 0 ? std::nullopt : std::optional<RuntimeDuration>(somePosition()),
                pick(0, 2) == 0 ? std::nullopt : std::optional<int>(pick(0, 7)),
                pick(0, 2) == 0 ? Reason::adapterSwap : Reason::manualSeek, std::nullopt};
        case 4:
            return PlaybackRuntimeManualSeekEnded{clock()};
        case 5:
            return PlaybackRuntimeManualSeekCancelled{};
        case 6: {
            const int sentence = pick(0, 7);
            return PlaybackRuntimeTapSentence{sentence, window(sentence).begin,
                                              QStringLiteral("tap")};
        }
        case 7: {
            const int sentence = pick(0, 7);
            return PlaybackRuntimeStartSentenceRange{sentence, window(sentence).begin,
                                                     window(sentence).end, std::nullopt};
        }
        case 8:
            return PlaybackRuntimeStartTransientRange{wordRange(), 2700ms, std::nullopt};
        case 9:
        case 10:
            return rangeEnded(state);
        default:
            return PlaybackRuntimePositionChanged{somePosition(), clock()};
        }
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    std::optional<qint64> clock()
    {
        return pick(0, 5) == 0 ? std::nullopt : std::optional<qint64>(m_clockMs);
    }
    RuntimeDuration somePosition() { return std::chrono::milliseconds(pick(0, 9000)); }
    static RuntimeSentenceWindow window(int sentence) { return eightSentences().at(sentence); }

    PlaybackRuntimeRange wordRange()
    {
        return RuntimeWordRange{2, 2700ms, 3000ms,
                                pick(0, 1) ? QStringLiteral("w1") : QStringLiteral("w2")};
    }

    RuntimeLoopPolicy policy(const PlaybackRuntimeState &state)
    {
        const std::optional<int> target =
            pick(0, 3) == 0 ? std::nullopt : std::optional<int>(pick(1, 3));
        switch (pick(0, 5)) {
        case 0:
            return RuntimeNoneLoop{};
        case 1:
            return RuntimeFullLoop{pick(0, 2), target};
        case 2:
            return RuntimeAbLoop{1000ms, 4500ms, pick(0, 2), target};
        case 3:
            return RuntimeSegmentLoop{std::nullopt, 6500ms, pick(0, 2), target};
        case 4:
            return single(pick(0, 7), pick(0, 2), target, RuntimeAbLoop{0ms, 8500ms, 0, 2});
        default:
            // Often the running policy with other progress, as the holder sends it.
            return runtimeLoopPolicyWithProgressFrom(state.loopPolicy,
                                                     single(pick(0, 7), pick(0, 2), target));
        }
    }

    PlaybackRuntimeEvent rangeEnded(const PlaybackRuntimeState &state)
    {
        QString occurrence;
        switch (pick(0, 3)) {
        case 0:
            occurrence = state.currentOccurrenceId.value_or(QString());
            break;
        case 1:
            if (state.activeTransientRangeSession)
                occurrence = state.activeTransientRangeSession->occurrenceId;
            break;
        case 2:
            occurrence = state.runtimeSessionId() + QLatin1String(":occ:") +
                         QString::number(pick(1, state.nextGeneration + 1));
            break;
        default:
            occurrence = QStringLiteral("unknown");
        }
        const int sentence = state.currentSentenceIndex.value_or(pick(0, 7));
        const PlaybackRuntimeRange range =
            pick(0, 2) == 0 ? wordRange()
                            : PlaybackRuntimeRange(RuntimeSentenceRange{
                                  sentence, window(qBound(0, sentence, 7)).begin, std::nullopt});
        return PlaybackRuntimeRangeEnded{range, occurrence,
                                         pick(0, 1)
                                             ? PlaybackRuntimeCompletionSource::adapterCompleted
                                             : PlaybackRuntimeCompletionSource::positionBoundary,
                                         std::nullopt};
    }

    std::mt19937 m_random;
    qint64 m_clockMs = 0;
};

struct GeneratedRun
{
    QList<PlaybackRuntimeEvent> events;
    QList<PlaybackRuntimeDecision> decisions;
};

GeneratedRun generate(PlaybackRuntimeState state, unsigned seed, int steps)
{
    EventGenerator generator(seed);
    GeneratedRun run;
    for (int step = 0; step < steps; ++step) {
        const PlaybackRuntimeEvent event = generator.next(state);
        const PlaybackRuntimeDecision decision = reducePlaybackRuntime(state, event);
        run.events.append(event);
        run.decisions.append(decision);
        state = decision.state;
    }
    return run;
}

class GeneratedSequences : public ::testing::TestWithParam<unsigned>
{};

TEST_P(GeneratedSequences, KeepTheReducerContract)
{
    for (const PlaybackRuntimeState &initial : {transcriptState(0, false), practiceState()}) {
        const GeneratedRun run = generate(initial, GetParam(), 1500);
        QSet<QString> issuedKeys;
        PlaybackRuntimeState state = initial;
        for (int step = 0; step < run.events.size(); ++step) {
            const PlaybackRuntimeEvent &event = run.events.at(step);
            const PlaybackRuntimeDecision &decision = run.decisions.at(step);
            SCOPED_TRACE("step " + std::to_string(step) + ": " + toString(event).toStdString());

            EXPECT_EQ(reducePlaybackRuntime(state, event), decision) << "same input, same output";
            if (decision.ignored) {
                EXPECT_TRUE(decision.commands.isEmpty());
            }
            if (!decision.acceptedPosition) {
                EXPECT_TRUE(std::holds_alternative<PlaybackRuntimePositionChanged>(event));
            }
            EXPECT_LE(std::count_if(decision.commands.cbegin(), decision.commands.cend(),
                                    [](const auto &c) {
                                        return std::holds_alternative<PlaybackRuntimeSeekCommand>(
                                            c);
                                    }),
                      1);
            for (const PlaybackRuntimeCommand &command : decision.commands) {
                if (const std::optional<QString> &key = commandMetadata(command).effectKey) {
                    EXPECT_FALSE(issuedKeys.contains(*key)) << key->toStdString();
                    issuedKeys.insert(*key);
                    EXPECT_TRUE(decision.state.processedEffectKeys.contains(*key));
                }
            }
            EXPECT_GE(decision.state.nextGeneration, state.nextGeneration);
            EXPECT_TRUE(decision.state.processedEffectKeys.contains(state.processedEffectKeys));
            EXPECT_TRUE(
                decision.state.completedOccurrenceIds.contains(state.completedOccurrenceIds));
            EXPECT_EQ(decision.state.runtimeSessionId(), state.runtimeSessionId());
            EXPECT_EQ(decision.state.loadedSentenceRanges, state.loadedSentenceRanges);
            state = decision.state;
        }
        // Replaying the same events from the same start gives the same decisions.
        PlaybackRuntimeState replay = initial;
        for (int step = 0; step < run.events.size(); ++step) {
            const PlaybackRuntimeDecision decision =
                reducePlaybackRuntime(replay, run.events.at(step));
            ASSERT_EQ(decision, run.decisions.at(step)) << "step " << step;
            replay = decision.state;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedSequences, ::testing::Values(1u, 7u, 42u, 1234u, 99991u));

} // namespace
} // namespace velmo::runtime_test
