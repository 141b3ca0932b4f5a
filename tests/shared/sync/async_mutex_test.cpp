#include "core/async/async_event.h"
#include "core/async/async_mutex.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

namespace velmo {
namespace {

// Takes the lock, notes its start, waits at `gate` while holding it, notes its end.
QCoro::Task<void> holdUntil(AsyncMutex &mutex, AsyncEvent &gate, QStringList &trace, QString name)
{
    const AsyncMutex::Guard guard = co_await mutex.lock();
    trace.append(name + QStringLiteral(" start"));
    co_await gate.wait();
    trace.append(name + QStringLiteral(" end"));
}

TEST(AsyncMutexTest, CallersHoldTheLockOneAfterAnotherInCallOrder)
{
    AsyncMutex mutex;
    AsyncEvent gate;
    QStringList trace;
    holdUntil(mutex, gate, trace, QStringLiteral("a"));
    holdUntil(mutex, gate, trace, QStringLiteral("b"));
    holdUntil(mutex, gate, trace, QStringLiteral("c"));
    EXPECT_EQ(trace, QStringList{QStringLiteral("a start")});
    EXPECT_TRUE(mutex.isLocked());
    EXPECT_EQ(mutex.waiting(), 2);

    ASSERT_TRUE(velmo::testing::waitUntil(
        [&] {
            gate.notifyAll();
            return !mutex.isLocked();
        },
        5000));
    EXPECT_EQ(trace, (QStringList{QStringLiteral("a start"), QStringLiteral("a end"),
                                  QStringLiteral("b start"), QStringLiteral("b end"),
                                  QStringLiteral("c start"), QStringLiteral("c end")}));
    EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutexTest, AHolderThatThrowsReleasesTheLockForTheNext)
{
    AsyncMutex mutex;
    AsyncEvent gate;
    auto failing = [](AsyncMutex &lock, AsyncEvent &wait) -> QCoro::Task<void> {
        const AsyncMutex::Guard guard = co_await lock.lock();
        co_await wait.wait();
        throw std::runtime_error("failed");
    };
    QCoro::Task<void> first = failing(mutex, gate);
    QStringList trace;
    holdUntil(mutex, gate, trace, QStringLiteral("next"));
    EXPECT_TRUE(trace.isEmpty());
    gate.notifyAll();
    EXPECT_THROW(testing::awaitTask(std::move(first)), std::runtime_error);
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return gate.hasWaiters(); }, 5000));
    EXPECT_EQ(trace, QStringList{QStringLiteral("next start")});
    gate.notifyAll();
    EXPECT_FALSE(mutex.isLocked());
}

} // namespace
} // namespace velmo
