#pragma once

#include <string>
#include <vector>

namespace velmo::runner {

// Gives a copy started under a debugger a console of its own, with the standard streams on it.
void AttachDebugConsole();

// The process's command-line arguments without the program name, as UTF-8.
std::vector<std::string> CommandLineArgumentsUtf8();

// UTF-8 to UTF-16, for the host's own fixed texts.
std::wstring Utf8ToUtf16(const char *utf8);
inline std::wstring Utf8ToUtf16(const std::string &utf8)
{
    return Utf8ToUtf16(utf8.c_str());
}

// UTF-16 to UTF-8; invalid input (an unpaired surrogate) gives the empty string.
std::string Utf16ToUtf8(const wchar_t *utf16);

} // namespace velmo::runner
