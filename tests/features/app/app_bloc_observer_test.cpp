#include "features/app/app_bloc_observer.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace app_shell_test {

class ProfileCubit : public velmo::Cubit<int>
{
public:
    ProfileCubit()
        : Cubit(0)
    {}
    void load() { emitState(state() + 1); }
    void fail(const QString &error, const QStringList &stack) { addError(error, stack); }
};

} // namespace app_shell_test

namespace velmo {
namespace {

TEST(AppBlocObserver, LogsTheErrorsOfEveryHolderAndNothingElse)
{
    AppBlocObserver observer;
    const CubitObserverBinding binding(observer);
    testing::LogCapture log;

    app_shell_test::ProfileCubit cubit;
    cubit.load();
    cubit.fail(QStringLiteral("Exception: profile fetch failed"),
               {QStringLiteral("#0 ProfileCubit::load"), QStringLiteral("#1 main")});
    cubit.fail(QStringLiteral("no stack"), {});
    cubit.close();

    EXPECT_EQ(
        log.linesOf(QStringLiteral("bootstrap")),
        (QStringList{QStringLiteral("onError(app_shell_test::ProfileCubit, Exception: profile "
                                    "fetch failed, #0 ProfileCubit::load\n#1 main)"),
                     QStringLiteral("onError(app_shell_test::ProfileCubit, no stack, )")}));
    EXPECT_EQ(log.lines().size(), 2);
}

} // namespace
} // namespace velmo
