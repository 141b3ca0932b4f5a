#include "shared/services/crash_reporting/native_crash_platform.h"

#include <windows.h>

#include <csignal>
#include <cstring>

namespace velmo::native_crash {

namespace {

// Everything the filter touches is prepared at installation and lives in static storage.
HANDLE g_reportFile = INVALID_HANDLE_VALUE;
char g_release[128] = {};
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;
void (*g_previousAbort)(int) = SIG_DFL;
volatile LONG g_handling = 0;
bool g_installed = false;

const char *exceptionName(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "EXCEPTION_ACCESS_VIOLATION";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case EXCEPTION_IN_PAGE_ERROR:
        return "EXCEPTION_IN_PAGE_ERROR";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "EXCEPTION_PRIV_INSTRUCTION";
    case EXCEPTION_STACK_OVERFLOW:
        return "EXCEPTION_STACK_OVERFLOW";
    default:
        return "EXCEPTION_UNHANDLED";
    }
}

std::uint64_t unixTimeMs()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // 100 ns ticks since 1601.
    return (ticks.QuadPart - 116444736000000000ULL) / 10000ULL;
}

void writeReport(const char *name, std::uint64_t code, bool hasFault, std::uint64_t fault)
{
    void *frames[kMaxFrames];
    const int frameCount = CaptureStackBackTrace(0, kMaxFrames, frames, nullptr);
    ReportText text;
    composeReport(text, name, code, unixTimeMs(), g_release, hasFault, fault, frames, frameCount);
    DWORD written = 0;
    WriteFile(g_reportFile, text.data(), DWORD(text.size()), &written, nullptr);
    FlushFileBuffers(g_reportFile);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS *pointers)
{
    if (InterlockedExchange(&g_handling, 1) == 0 && g_reportFile != INVALID_HANDLE_VALUE) {
        const EXCEPTION_RECORD *record = pointers ? pointers->ExceptionRecord : nullptr;
        const DWORD code = record ? record->ExceptionCode : 0;
        const bool hasFault =
            record && code == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2;
        writeReport(exceptionName(code), code, hasFault,
                    hasFault ? std::uint64_t(record->ExceptionInformation[1]) : 0);
    }
    // The system's default handling ends the process.
    return EXCEPTION_CONTINUE_SEARCH;
}

void onAbort(int signal)
{
    if (InterlockedExchange(&g_handling, 1) == 0 && g_reportFile != INVALID_HANDLE_VALUE)
        writeReport("SIGABRT", std::uint64_t(signal), false, 0);
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

} // namespace

bool installHandlers(const NativePath &reportPath, const std::string &release)
{
    if (g_installed)
        return false;
    const HANDLE file = CreateFileW(reportPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    g_reportFile = file;
    std::memset(g_release, 0, sizeof(g_release));
    std::strncpy(g_release, release.c_str(), sizeof(g_release) - 1);
    g_handling = 0;
    g_previousFilter = SetUnhandledExceptionFilter(&onUnhandledException);
    g_previousAbort = std::signal(SIGABRT, &onAbort);
    g_installed = true;
    return true;
}

void uninstallHandlers()
{
    if (!g_installed)
        return;
    SetUnhandledExceptionFilter(g_previousFilter);
    std::signal(SIGABRT, g_previousAbort == SIG_ERR ? SIG_DFL : g_previousAbort);
    CloseHandle(g_reportFile);
    g_reportFile = INVALID_HANDLE_VALUE;
    g_installed = false;
}

} // namespace velmo::native_crash
