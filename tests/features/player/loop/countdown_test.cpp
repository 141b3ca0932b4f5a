// The pause countdown between single-sentence repeats, in virtual time.

#include "features/player/play_loop/single_sentence_countdown_timer.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QList>

namespace velmo::testing {
namespace {

using namespace std::chrono_literals;

class CountdownTest : public ::testing::Test
{
protected:
    SingleSentenceCountdownTimer::Callbacks callbacks()
    {
        return {[this] { return closed; }, [this] { return shown; },
                [this](std::optional<double> value) {
                    shown = value;
                    published.append(value);
                },
                [this] { ++started; }, [this] { ++stopped; }};
    }
    SingleSentenceCountdownTimer::FireAction fireAction()
    {
        return [this](SingleSentenceCountdownTimer::Position target) { fired.append(target); };
    }

    FakeClock clock;
    bool closed = false;
    std::optional<double> shown;
    QList<std::optional<double>> published;
    int started = 0;
    int stopped = 0;
    int pauses = 0;
    QList<SingleSentenceCountdownTimer::Position> fired;
    SingleSentenceCountdownTimer countdown{clock, callbacks()};
};

TEST(CountdownTickTest, DecisionsAndTheirTexts)
{
    struct Case
    {
        std::optional<double> current;
        int total;
        double elapsed;
        SingleSentenceCountdownTick expected;
    };
    const QList<Case> cases{
        {1.0, 1, 0.25, SingleSentenceCountdownUpdate{0.8}},
        {0.8, 1, 0.5, SingleSentenceCountdownUpdate{0.5}},
        {0.5, 1, 0.75, SingleSentenceCountdownUpdate{0.3}}, // 0.25 rounds up
        {std::nullopt, 1, 1.0, SingleSentenceCountdownFire{}},
        {3.0, 3, 0.02, SingleSentenceCountdownHold{}},
        {std::nullopt, 3, 0.02, SingleSentenceCountdownUpdate{3.0}},
        {2.0, 3, 5.0, SingleSentenceCountdownFire{}},
        {2.0, 3, -1.0, SingleSentenceCountdownUpdate{3.0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(decideSingleSentenceCountdownTick(c.current, c.total, c.elapsed), c.expected)
            << c.total << " after " << c.elapsed;
    }
    EXPECT_EQ(toString(SingleSentenceCountdownTick(SingleSentenceCountdownFire{})),
              QStringLiteral("SingleSentenceCountdownTick.fire()"));
    EXPECT_EQ(toString(SingleSentenceCountdownTick(SingleSentenceCountdownUpdate{0.8})),
              QStringLiteral("SingleSentenceCountdownTick.update(remainingSeconds: 0.8)"));
    EXPECT_EQ(toString(SingleSentenceCountdownTick(SingleSentenceCountdownHold{})),
              QStringLiteral("SingleSentenceCountdownTick.hold()"));
}

TEST_F(CountdownTest, AOneSecondPauseCountsDownInTenthsAndFires)
{
    countdown.schedule(1, [this] { ++pauses; }, fireAction(), 2000ms);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(countdown.isActive());
    EXPECT_EQ(shown, 1.0);
    clock.advance(250ms);
    EXPECT_EQ(shown, 0.8);
    clock.advance(250ms);
    EXPECT_EQ(shown, 0.5);
    clock.advance(250ms);
    EXPECT_EQ(shown, 0.3);
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(250ms);
    EXPECT_EQ(fired, (QList<SingleSentenceCountdownTimer::Position>{2000ms}));
    EXPECT_EQ(shown, std::nullopt);
    EXPECT_FALSE(countdown.isActive());
    EXPECT_EQ(clock.pendingTimers(), 0);
    // The firing starts playback, which stops the keep-alive: the countdown does not.
    EXPECT_EQ(stopped, 0);
    // The pause was the countdown's own, claimed once.
    EXPECT_TRUE(countdown.consumeLoopInitiatedPause());
    EXPECT_FALSE(countdown.consumeLoopInitiatedPause());
}

TEST_F(CountdownTest, ZeroSecondsPausesAndFiresAtOnceWithoutATimer)
{
    shown = 2.0;
    countdown.schedule(0, [this] { ++pauses; }, fireAction(), 500ms);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(shown, std::nullopt);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(fired.size(), 1);
    EXPECT_FALSE(countdown.isActive());
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_TRUE(countdown.consumeLoopInitiatedPause());
}

TEST_F(CountdownTest, AResyncJustAfterTheStartHolds)
{
    countdown.schedule(3, {}, fireAction(), 1000ms);
    EXPECT_FALSE(countdown.consumeLoopInitiatedPause());
    clock.advance(20ms);
    published.clear();
    countdown.resync();
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(countdown.isActive());
}

// A clock whose timers lag behind its monotonic reading, as a suspended process's do.
class LaggingClock final : public Clock
{
public:
    explicit LaggingClock(FakeClock &base)
        : m_base(base)
    {}
    QDateTime now() const override { return m_base.now(); }
    std::chrono::nanoseconds monotonic() const override { return m_base.monotonic() + lag; }
    std::unique_ptr<ScheduledTimer> schedule(std::chrono::milliseconds delay,
                                             std::function<void()> callback) override
    {
        return m_base.schedule(delay, std::move(callback));
    }
    std::unique_ptr<ScheduledTimer> schedulePeriodic(std::chrono::milliseconds interval,
                                                     std::function<void()> callback) override
    {
        return m_base.schedulePeriodic(interval, std::move(callback));
    }

    std::chrono::nanoseconds lag{0};

private:
    FakeClock &m_base;
};

TEST_F(CountdownTest, AResyncAfterThePauseEndedFiresAtOnce)
{
    LaggingClock lagging(clock);
    SingleSentenceCountdownTimer late(lagging, callbacks());
    late.schedule(3, {}, fireAction(), 1000ms);
    clock.advance(500ms);
    lagging.lag = 5s;
    late.resync();
    EXPECT_EQ(fired.size(), 1);
    EXPECT_EQ(shown, std::nullopt);
    EXPECT_FALSE(late.isActive());
    late.resync();
    EXPECT_EQ(fired.size(), 1);
}

TEST_F(CountdownTest, TheWallClockSetBackDuringAPauseChangesNothing)
{
    countdown.schedule(3, {}, fireAction(), 1000ms);
    clock.advance(1000ms);
    clock.jumpWallClock(-1h);
    clock.advance(1750ms);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(shown, 0.3);
    clock.advance(250ms);
    EXPECT_EQ(fired.size(), 1);
}

TEST_F(CountdownTest, TheWallClockSetForwardDoesNotFireEarly)
{
    countdown.schedule(3, {}, fireAction(), 1000ms);
    clock.jumpWallClock(1h);
    clock.advance(2750ms);
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(250ms);
    EXPECT_EQ(fired.size(), 1);
}

TEST_F(CountdownTest, ResumeNowCancelAndReplacing)
{
    EXPECT_FALSE(countdown.resumeNow());
    EXPECT_TRUE(fired.isEmpty());

    countdown.schedule(3, {}, fireAction(), 1000ms);
    EXPECT_TRUE(countdown.resumeNow());
    EXPECT_EQ(fired.size(), 1);
    EXPECT_EQ(shown, std::nullopt);
    EXPECT_FALSE(countdown.isActive());

    // A new schedule replaces the running pause without firing it.
    countdown.schedule(3, {}, fireAction(), 1000ms);
    countdown.schedule(2, {}, fireAction(), 4000ms);
    clock.advance(2000ms);
    EXPECT_EQ(fired, (QList<SingleSentenceCountdownTimer::Position>{1000ms, 4000ms}));

    // Cancelling without clearing keeps the shown value; a clearing cancel with nothing shown
    // publishes nothing.
    countdown.schedule(3, {}, fireAction(), 1000ms);
    const int stoppedBefore = stopped;
    countdown.cancel(false);
    EXPECT_EQ(shown, 3.0);
    EXPECT_EQ(stopped, stoppedBefore + 1);
    shown.reset();
    published.clear();
    countdown.cancel();
    EXPECT_TRUE(published.isEmpty());
    clock.advance(5000ms);
    EXPECT_EQ(fired.size(), 2);
}

TEST_F(CountdownTest, AClosedHolderTickPublishesNothingAndNeverFires)
{
    countdown.schedule(1, {}, fireAction(), 1000ms);
    closed = true;
    published.clear();
    clock.advance(2000ms);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

} // namespace
} // namespace velmo::testing
