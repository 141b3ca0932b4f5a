#pragma once

#include <string>
#include <vector>

namespace velmo::runner {

// Gives a copy started under a debugger a console of its own, with the standard streams on it.
void AttachDebugConsole();

// The process's command-line arguments without the program name, as UTF-8.
std::vector<std::string> CommandLineArgumentsUtf8();

// UTF-16 to UTF-8; invalid input (an unpaired surrogate) gives the empty string.
std::string Utf16ToUtf8(const wchar_t *utf16);

} // namespace velmo::runner
