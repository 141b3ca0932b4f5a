#include "shared/cubit/cubit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

struct CounterState
{
    int count = 0;
    QStringList tags;
    bool operator==(const CounterState &) const = default;
};

class CounterCubit : public velmo::Cubit<CounterState>
{
public:
    CounterCubit()
        : Cubit(CounterState{})
    {}
    bool set(CounterState state) { return emitState(std::move(state)); }
};

} // namespace

TEST(Cubit, PublishesOnlyChangesAndNothingAfterClose)
{
    CounterCubit cubit;
    QSignalSpy changes(&cubit, &velmo::CubitBase::stateChanged);
    EXPECT_TRUE(cubit.set({1, {}}));
    EXPECT_FALSE(cubit.set({1, {}}));
    EXPECT_TRUE(cubit.set({1, {QStringLiteral("a")}}));
    EXPECT_EQ(changes.count(), 2);

    QSignalSpy closed(&cubit, &velmo::CubitBase::closed);
    cubit.close();
    cubit.close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(cubit.isClosed());
    EXPECT_FALSE(cubit.set({5, {}}));
    EXPECT_EQ(cubit.state().count, 1);
    EXPECT_EQ(changes.count(), 2);
}
