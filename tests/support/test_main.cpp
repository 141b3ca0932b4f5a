// Every test binary runs inside a QApplication on the offscreen platform, torn down normally
// when the tests are done: each test builds and destroys the objects it uses, so nothing of the
// application outlives the QApplication.

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
