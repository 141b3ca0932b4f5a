#include "shared/cubit/cubit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

namespace cubit_test {

// A holder that declares a meta-object of its own.
class NamedCubit : public velmo::CubitBase
{
    Q_OBJECT
};

} // namespace cubit_test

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
    using CubitBase::addError;
};

struct ReportedError
{
    const velmo::CubitBase *cubit;
    QString error;
    QStringList stackTrace;
};

class RecordingObserver final : public velmo::CubitObserver
{
public:
    void onError(const velmo::CubitBase &cubit, const QString &error,
                 const QStringList &stackTrace) override
    {
        reported.push_back({&cubit, error, stackTrace});
    }
    std::vector<ReportedError> reported;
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

TEST(CubitObserver, HearsTheErrorsOfTheBoundObserverOnlyWhileItIsBound)
{
    CounterCubit cubit;
    cubit.addError(QStringLiteral("before any observer"));

    RecordingObserver outer;
    RecordingObserver inner;
    {
        const velmo::CubitObserverBinding outerBinding(outer);
        {
            const velmo::CubitObserverBinding innerBinding(inner);
            EXPECT_EQ(velmo::CubitObserverBinding::current(), &inner);
            cubit.addError(QStringLiteral("load failed"),
                           {QStringLiteral("#0 load"), QStringLiteral("#1 main")});
        }
        EXPECT_EQ(velmo::CubitObserverBinding::current(), &outer);
        cubit.addError(QStringLiteral("save failed"));
    }
    EXPECT_EQ(velmo::CubitObserverBinding::current(), nullptr);
    cubit.addError(QStringLiteral("after the observers"));

    ASSERT_EQ(inner.reported.size(), 1u);
    EXPECT_EQ(inner.reported[0].cubit, &cubit);
    EXPECT_EQ(inner.reported[0].error, QStringLiteral("load failed"));
    EXPECT_EQ(inner.reported[0].stackTrace,
              (QStringList{QStringLiteral("#0 load"), QStringLiteral("#1 main")}));
    ASSERT_EQ(outer.reported.size(), 1u);
    EXPECT_EQ(outer.reported[0].error, QStringLiteral("save failed"));
    EXPECT_TRUE(outer.reported[0].stackTrace.isEmpty());
    // The state is not touched by an error.
    EXPECT_EQ(cubit.state(), CounterState{});
}

TEST(Cubit, NamesItsTypeByItsOwnMetaObjectOrElseByItsCppType)
{
    EXPECT_EQ(cubit_test::NamedCubit().typeName(), QStringLiteral("cubit_test::NamedCubit"));
    EXPECT_EQ(CounterCubit().typeName(), QStringLiteral("(anonymous namespace)::CounterCubit"));
}

#include "cubit_test.moc"
