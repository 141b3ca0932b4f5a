// Every test binary runs inside a QApplication on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Like the host program, the process ends at once: the application object and process-wide
    // objects (the API client's instance, network threads) are never torn down.
    new QApplication(argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build checks for leaks here, as _Exit skips the check at exit. Process-wide
    // objects are still reachable through their globals; only memory nothing points to is
    // reported.
    __lsan_do_leak_check();
#endif
    std::_Exit(result);
}
