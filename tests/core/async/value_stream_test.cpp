#include "core/async/value_stream.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QList>

#include <chrono>

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(ValueStream, ReplayValueGivesTheLatestValueFirstThenEveryValueUntilClosed)
{
    ReplayValue<int> holder(1);
    holder.add(2);
    QList<int> seen;
    Subscription subscription =
        holder.stream().listen([&](const int &value) { seen.append(value); });
    holder.add(2);
    holder.add(3);
    holder.close();
    holder.add(4);
    EXPECT_EQ(seen, QList<int>({2, 2, 3}));
    EXPECT_EQ(holder.value(), 3);
    // A closed holder gives a new listener nothing.
    QList<int> late;
    Subscription none = holder.stream().listen([&](const int &value) { late.append(value); });
    EXPECT_TRUE(late.isEmpty());
}

TEST(ValueStream, CancelledSubscriptionsHearNothingEvenWhenCancelledDuringDelivery)
{
    StreamController<int> source;
    QList<QString> seen;
    Subscription second;
    Subscription first = source.stream().listen([&](const int &value) {
        seen.append(QStringLiteral("first %1").arg(value));
        second.cancel();
    });
    second = source.stream().listen(
        [&](const int &value) { seen.append(QStringLiteral("second %1").arg(value)); });
    source.add(1);
    {
        Subscription scoped =
            source.stream().listen([&](const int &) { seen.append(QStringLiteral("scoped")); });
    }
    source.add(2);
    EXPECT_EQ(seen, QStringList({QStringLiteral("first 1"), QStringLiteral("first 2")}));
    // Views compare equal to their source.
    EXPECT_EQ(source.stream().distinct(), source.stream());
    EXPECT_NE(source.stream(), StreamController<int>().stream());
}

TEST(ValueStream, DistinctAndWhereFilterPerListener)
{
    StreamController<int> source;
    QList<int> seen;
    Subscription subscription = source.stream()
                                    .where([](const int &value) { return value >= 0; })
                                    .distinct()
                                    .listen([&](const int &value) { seen.append(value); });
    for (int value : {1, 1, -1, 2, 2, 1})
        source.add(value);
    EXPECT_EQ(seen, QList<int>({1, 2, 1}));
}

TEST(ValueStream, ThrottlePassesTheFirstValueAtOnceAndTheLatestOfEachWindow)
{
    testing::FakeClock clock;
    StreamController<int> source;
    QList<std::pair<qint64, int>> seen;
    Subscription subscription =
        source.stream().throttle(clock, 200ms).listen([&](const int &value) {
            seen.append({qint64(clock.monotonic().count() / 1'000'000), value});
        });
    source.add(1);
    clock.advance(50ms);
    source.add(2);
    clock.advance(50ms);
    source.add(3);
    clock.advance(100ms); // the window closes at 200 ms with 3
    clock.advance(200ms); // nothing held: the next window closes quietly
    source.add(4);        // at 400 ms, at once
    source.add(5);
    subscription.cancel();
    clock.advance(400ms);
    EXPECT_EQ(seen, (QList<std::pair<qint64, int>>{{0, 1}, {200, 3}, {400, 4}}));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ValueStream, ValueNotifierTellsOnlyChangesAndNothingAfterDispose)
{
    ValueNotifier<int> value(0);
    QList<int> seen;
    Subscription subscription = value.addListener([&](const int &next) { seen.append(next); });
    value.setValue(0);
    value.setValue(5);
    value.setValue(5);
    value.dispose();
    value.setValue(6);
    EXPECT_EQ(seen, QList<int>({5}));
    EXPECT_EQ(value.value(), 5);
}

} // namespace
} // namespace velmo
