// Installs the native crash handler over the given storage folder with the given release, prints
// "installed", then raises SIGSEGV ("segv") or waits to be killed ("wait").

#include "shared/services/crash_reporting/native_crash_handler.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const auto handler = velmo::NativeCrashHandler::install(QString::fromLocal8Bit(argv[1]),
                                                            QString::fromLocal8Bit(argv[2]));
    std::printf(handler ? "installed\n" : "not installed\n");
    std::fflush(stdout);
    if (!handler)
        return 3;
    if (std::strcmp(argv[3], "segv") == 0)
        std::raise(SIGSEGV);
    for (;;)
        pause();
}
