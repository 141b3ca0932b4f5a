#pragma once

// The part of the native crash handler that runs when the process crashes: toolkit-free, no
// allocation, only async-signal-safe calls while handling. installHandlers opens the report
// file and installs the handlers for the fatal signals (POSIX) or the unhandled-exception filter
// (Windows); on a crash the handler writes one small report (what crashed, when, the release and
// a few return addresses) to that file and lets the crash go on with the system's default
// action. NativeCrashHandler (native_crash_handler.h) is the interface of the rest of the
// program.

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmo::native_crash {

#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

// The first line of every report.
inline constexpr char kReportHeader[] = "velmorakinto-crash 1";
// At most this many return addresses are written.
inline constexpr int kMaxFrames = 32;

// Opens (creates or empties) the report file and installs the handlers. False, with nothing
// installed, when the file cannot be opened or the handlers are installed already.
bool installHandlers(const NativePath &reportPath, const std::string &release);
// Restores the handlers that were there before and closes the report file.
void uninstallHandlers();

// A report's text, built in a fixed buffer without allocating:
//     velmorakinto-crash 1
//     name SIGSEGV
//     code 11
//     time_ms 1767225600000
//     release 1.2.3
//     fault 0x0
//     frame 0x7f12a4c3b2d0
class ReportText
{
public:
    void append(const char *text)
    {
        while (*text && m_size < sizeof(m_buffer))
            m_buffer[m_size++] = *text++;
    }
    void appendDecimal(std::uint64_t number)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (count > 0 && m_size < sizeof(m_buffer))
            m_buffer[m_size++] = digits[--count];
    }
    void appendHex(std::uint64_t number)
    {
        append("0x");
        char digits[20];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[number % 16];
            number /= 16;
        } while (number != 0);
        while (count > 0 && m_size < sizeof(m_buffer))
            m_buffer[m_size++] = digits[--count];
    }
    void line(const char *key, const char *value)
    {
        append(key);
        append(" ");
        append(value);
        append("\n");
    }

    const char *data() const { return m_buffer; }
    std::size_t size() const { return m_size; }

private:
    char m_buffer[4096];
    std::size_t m_size = 0;
};

// Fills `text` with a whole report. `fault` is written when `hasFault`.
inline void composeReport(ReportText &text, const char *name, std::uint64_t code,
                          std::uint64_t timeMs, const char *release, bool hasFault,
                          std::uint64_t fault, void *const *frames, int frameCount)
{
    text.append(kReportHeader);
    text.append("\n");
    text.line("name", name);
    text.append("code ");
    text.appendDecimal(code);
    text.append("\ntime_ms ");
    text.appendDecimal(timeMs);
    text.append("\n");
    text.line("release", release);
    if (hasFault) {
        text.append("fault ");
        text.appendHex(fault);
        text.append("\n");
    }
    for (int i = 0; i < frameCount; ++i) {
        text.append("frame ");
        text.appendHex(reinterpret_cast<std::uintptr_t>(frames[i]));
        text.append("\n");
    }
}

} // namespace velmo::native_crash
