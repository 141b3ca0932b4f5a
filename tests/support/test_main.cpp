// Every test binary runs inside a QApplication on the offscreen platform, torn down normally
// when the tests are done: each test builds and destroys the objects it uses, so nothing of the
// application outlives the QApplication.

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// Objects a test handed to deleteLater() (network managers, timers) go when the test ends, as
// after a turn of the event loop, so that none outlives the application or leaks into the next
// test; so does work that was to resume from the event loop.
class DeferredDeletes final : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // Work the test left running that resumes from posted events (a coroutine whose reply
        // came in, or was cancelled when its owner went) runs to its end first, a few turns deep,
        // so that nothing stays suspended past the test.
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredDeletes);
    return RUN_ALL_TESTS();
}
