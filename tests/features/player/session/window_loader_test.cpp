// The sentence window loader: which ranges it fetches around a position, how answers move the
// loaded range, how a jump supersedes a fetch, and the retry of a failed fetch.

#include "features/player/services/sentence_window_loader.h"

#include "support/await_task.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QList>

#include <deque>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace velmo;
using velmo::testing::FakeClock;

namespace {

struct Fetch
{
    qint64 startMs = 0;
    qint64 endMs = 0;
};

Sentence sentence(qint64 id, double begin, double end)
{
    Sentence s;
    s.id = id;
    s.beginTime = begin;
    s.endTime = end;
    return s;
}

// A fetch function whose answers are scripted; each answer arrives after `latency` on the fake
// clock, and a cancelled token ends the fetch as a cancelled request.
struct LoaderFixture : ::testing::Test
{
    FakeClock clock;
    QList<Fetch> fetches;
    std::deque<std::function<QList<Sentence>(const Fetch &)>> answers;
    QList<QList<Sentence>> merged;
    bool closed = false;
    std::chrono::milliseconds latency{100};
    std::unique_ptr<SentenceWindowLoader> loader;

    void SetUp() override
    {
        loader = std::make_unique<SentenceWindowLoader>(
            [this](qint64, qint64 startMs, qint64 endMs,
                   CancelToken token) -> QCoro::Task<QList<Sentence>> {
                const Fetch fetch{startMs, endMs};
                fetches.append(fetch);
                std::function<QList<Sentence>(const Fetch &)> answer;
                if (!answers.empty()) {
                    answer = answers.front();
                    answers.pop_front();
                }
                co_await sleepFor(clock, latency);
                if (token.isCancelled())
                    throw RequestCancelledError();
                co_return answer ? answer(fetch) : QList<Sentence>{};
            },
            [this](const QList<Sentence> &list) -> std::optional<QList<Sentence>> {
                if (closed)
                    return std::nullopt;
                merged.append(list);
                return list;
            },
            [this] { return closed; }, clock);
    }

    // Runs a detached call to its end by moving the fake clock.
    template<typename T>
    T run(QCoro::Task<T> task)
    {
        auto settled = std::make_shared<velmo::testing::detail::Settled<T>>();
        velmo::testing::detail::settleInto<T>(std::move(task), settled);
        clock.advance(latency);
        EXPECT_TRUE(velmo::testing::detail::waitForSettled(*settled, 5000));
        if (settled->error)
            std::rethrow_exception(settled->error);
        return std::move(*settled->value);
    }
    void run(QCoro::Task<void> task)
    {
        auto settled = std::make_shared<velmo::testing::detail::Settled<bool>>();
        velmo::testing::detail::settleInto(std::move(task), settled);
        clock.advance(latency);
        EXPECT_TRUE(velmo::testing::detail::waitForSettled(*settled, 5000));
    }

    void ensure(qint64 ms) { run(loader->ensureForPosition(std::chrono::milliseconds(ms), 7)); }
    void answerSpan(double begin, double end)
    {
        answers.push_back([=](const Fetch &) {
            return QList<Sentence>{sentence(1, begin, begin + 1000), sentence(2, end - 1000, end)};
        });
    }
};

TEST_F(LoaderFixture, FetchesAroundTheFirstPositionThenTheNextTenMinutesNearTheEnd)
{
    answerSpan(0, 302000);
    ensure(2000);
    ASSERT_EQ(fetches.size(), 1);
    EXPECT_EQ(fetches[0].startMs, 0);
    EXPECT_EQ(fetches[0].endMs, 302000);
    EXPECT_EQ(loader->loadedStartMs(), 0.0);
    EXPECT_EQ(loader->loadedEndMs(), 302000.0);

    ensure(100000);
    ensure(271000);
    EXPECT_EQ(fetches.size(), 1) << "positions well inside the loaded range fetch nothing";

    ensure(280000);
    ASSERT_EQ(fetches.size(), 2);
    EXPECT_EQ(fetches[1].startMs, 302000);
    EXPECT_EQ(fetches[1].endMs, 902000);
    // The empty answer still moves the loaded end, so the next step asks past it.
    EXPECT_EQ(loader->loadedEndMs(), 902000.0);
    ensure(880000);
    ASSERT_EQ(fetches.size(), 3);
    EXPECT_EQ(fetches[2].startMs, 902000);
    EXPECT_EQ(fetches[2].endMs, 1502000);
}

TEST_F(LoaderFixture, NearTheStartOfARangeFromZeroMarksTheStartWithoutAFetch)
{
    answerSpan(0, 302000);
    ensure(2000);
    ensure(10000);
    EXPECT_TRUE(loader->reachedStart());
    ensure(5000);
    EXPECT_EQ(fetches.size(), 1);
}

TEST_F(LoaderFixture, NearTheStartFetchesTheTenMinutesBefore)
{
    answerSpan(700000, 1300000);
    ensure(1000000);
    ASSERT_EQ(fetches.size(), 1);
    EXPECT_EQ(fetches[0].startMs, 700000);
    ensure(710000);
    ASSERT_EQ(fetches.size(), 2);
    EXPECT_EQ(fetches[1].startMs, 100000);
    EXPECT_EQ(fetches[1].endMs, 700000);
    // Nothing before: the loaded start moves down to the requested start.
    EXPECT_EQ(loader->loadedStartMs(), 100000.0);
}

TEST_F(LoaderFixture, AJumpCancelsTheForwardFetchAndKeepsItsOwnLoadingFlag)
{
    answerSpan(0, 302000);
    ensure(2000);

    auto forward = std::make_shared<velmo::testing::detail::Settled<bool>>();
    velmo::testing::detail::settleInto(loader->ensureForPosition(280000ms, 7), forward);
    ASSERT_TRUE(loader->isLoading());
    answerSpan(1700000, 2300000);

    auto jump = std::make_shared<velmo::testing::detail::Settled<SentenceWindowLoadResult>>();
    velmo::testing::detail::settleInto(loader->loadTargetWindow(2000000ms, {}, 7), jump);
    clock.advance(latency);
    ASSERT_TRUE(velmo::testing::detail::waitForSettled(*jump, 5000));
    ASSERT_TRUE(velmo::testing::detail::waitForSettled(*forward, 5000));
    EXPECT_EQ(*jump->value, SentenceWindowLoadResult::loaded);
    EXPECT_EQ(fetches.last().startMs, 1700000);
    EXPECT_EQ(loader->loadedStartMs(), 1700000.0);
    EXPECT_EQ(loader->loadedEndMs(), 2300000.0);
    EXPECT_EQ(merged.size(), 2) << "the cancelled forward answer merged nothing";
}

TEST_F(LoaderFixture, TheCancelledForwardFetchLeavesTheJumpLoading)
{
    answerSpan(0, 302000);
    ensure(2000);
    latency = 100ms;
    auto forward = std::make_shared<velmo::testing::detail::Settled<bool>>();
    velmo::testing::detail::settleInto(loader->ensureForPosition(280000ms, 7), forward);
    latency = 300ms;
    auto jump = std::make_shared<velmo::testing::detail::Settled<SentenceWindowLoadResult>>();
    velmo::testing::detail::settleInto(loader->loadTargetWindow(2000000ms, {}, 7), jump);
    clock.advance(100ms);
    ASSERT_TRUE(velmo::testing::detail::waitForSettled(*forward, 5000));
    EXPECT_TRUE(loader->isLoading()) << "the superseded fetch must not clear the jump's flag";
    clock.advance(200ms);
    ASSERT_TRUE(velmo::testing::detail::waitForSettled(*jump, 5000));
    EXPECT_FALSE(loader->isLoading());
}

TEST_F(LoaderFixture, AClosedSessionOrAStaleCallerEndsCancelledWithoutMerging)
{
    answerSpan(0, 600000);
    closed = true;
    EXPECT_EQ(run(loader->loadTargetWindow(300000ms, {}, 7)), SentenceWindowLoadResult::cancelled);
    closed = false;
    answerSpan(0, 600000);
    EXPECT_EQ(run(loader->loadTargetWindow(
                  300000ms, [] { return false; }, 7)),
              SentenceWindowLoadResult::cancelled);
    EXPECT_TRUE(merged.isEmpty());
    EXPECT_FALSE(loader->isLoading());
}

TEST_F(LoaderFixture, AFailedForwardFetchIsAskedAgainAfterFiveSeconds)
{
    answerSpan(0, 302000);
    ensure(2000);
    answers.push_back([](const Fetch &) -> QList<Sentence> { throw std::runtime_error("reset"); });
    ensure(280000);
    ASSERT_EQ(fetches.size(), 2);

    ensure(281000);
    clock.advance(3000ms);
    ensure(284000);
    EXPECT_EQ(fetches.size(), 2) << "no retry within 5 s of the failure";

    clock.advance(2000ms);
    answerSpan(302000, 902000);
    ensure(290000);
    ASSERT_EQ(fetches.size(), 3);
    EXPECT_EQ(fetches[2].startMs, 302000);
    EXPECT_EQ(loader->loadedEndMs(), 902000.0);
    ensure(291000);
    EXPECT_EQ(fetches.size(), 3) << "a successful fetch is not repeated";
}

TEST_F(LoaderFixture, ACancelledFetchIsNotRetried)
{
    answerSpan(0, 302000);
    ensure(2000);
    answers.push_back([](const Fetch &) -> QList<Sentence> {
        throw std::runtime_error("DioException: manually cancelled");
    });
    ensure(280000);
    clock.advance(10000ms);
    ensure(285000);
    EXPECT_EQ(fetches.size(), 2);
}

TEST(CancelledRequest, RecognisesTheCancelMarkers)
{
    const auto failure = [](auto error) { return std::make_exception_ptr(error); };
    EXPECT_TRUE(isCancelledRequest(failure(RequestCancelledError())));
    EXPECT_TRUE(isCancelledRequest(failure(std::runtime_error("请求已取消"))));
    EXPECT_TRUE(isCancelledRequest(failure(std::runtime_error("was manually cancelled"))));
    EXPECT_FALSE(isCancelledRequest(failure(std::runtime_error("timeout"))));
}

} // namespace
