#include "utils.h"

#include "velmo_engine/velmo_engine.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace velmo::runner {

void AttachDebugConsole()
{
    if (!::AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    VelmoDesktopResyncOutputStreams();
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    int argc = 0;
    wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr)
        return {};
    std::vector<std::string> arguments;
    // The first argument is the program name.
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf16ToUtf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

std::wstring Utf8ToUtf16(const char *utf8)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(length - 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    return wide;
}

std::string Utf16ToUtf8(const wchar_t *utf16)
{
    if (utf16 == nullptr)
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0,
                                             nullptr, nullptr);
    if (length <= 0)
        return {};
    // The length includes the terminating null, which the string does not keep.
    std::string utf8(static_cast<size_t>(length - 1), '\0');
    const int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1,
                                                utf8.data(), length, nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}

} // namespace velmo::runner
