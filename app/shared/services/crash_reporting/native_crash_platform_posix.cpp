#include "shared/services/crash_reporting/native_crash_platform.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <iterator>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace velmo::native_crash {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kSignalCount = std::size(kFatalSignals);

// Everything the handler touches is prepared at installation and lives in static storage.
int g_reportFile = -1;
char g_release[128] = {};
struct sigaction g_previous[kSignalCount];
std::atomic<bool> g_handling{false};
bool g_installed = false;
// A stack of its own, so that a stack overflow can still be reported.
bool g_ownAlternateStack = false;
alignas(16) char g_alternateStack[64 * 1024];

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "SIGNAL";
    }
}

void writeReport(int signal, const siginfo_t *info)
{
    void *frames[kMaxFrames];
    // The unwinder was loaded at installation, so this allocates nothing.
    const int frameCount = backtrace(frames, kMaxFrames);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::uint64_t timeMs =
        std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec / 1'000'000);
    // Only the faults carry an address; a raised or sent signal does not.
    const bool hasFault = info && info->si_code > 0 && signal != SIGABRT;
    ReportText text;
    composeReport(text, signalName(signal), std::uint64_t(signal), timeMs, g_release, hasFault,
                  hasFault ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0, frames,
                  frameCount);
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(g_reportFile, data, left);
        if (written <= 0)
            break;
        data += written;
        left -= std::size_t(written);
    }
    fsync(g_reportFile);
}

void onFatalSignal(int signal, siginfo_t *info, void *)
{
    // A second crash while the first is being written only ends the process.
    if (!g_handling.exchange(true) && g_reportFile >= 0)
        writeReport(signal, info);
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

} // namespace

bool installHandlers(const NativePath &reportPath, const std::string &release)
{
    if (g_installed)
        return false;
    const int file = open(reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    g_reportFile = file;
    std::memset(g_release, 0, sizeof(g_release));
    std::strncpy(g_release, release.c_str(), sizeof(g_release) - 1);
    g_handling = false;

    void *warmUp[1];
    backtrace(warmUp, 1);

    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own{};
        own.ss_sp = g_alternateStack;
        own.ss_size = sizeof(g_alternateStack);
        g_ownAlternateStack = sigaltstack(&own, nullptr) == 0;
    }

    for (std::size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction action{};
        action.sa_sigaction = &onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigaction(kFatalSignals[i], &action, &g_previous[i]);
    }
    g_installed = true;
    return true;
}

void uninstallHandlers()
{
    if (!g_installed)
        return;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    if (g_ownAlternateStack) {
        stack_t disabled{};
        disabled.ss_flags = SS_DISABLE;
        sigaltstack(&disabled, nullptr);
        g_ownAlternateStack = false;
    }
    close(g_reportFile);
    g_reportFile = -1;
    g_installed = false;
}

} // namespace velmo::native_crash
