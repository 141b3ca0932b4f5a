#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo::runner {

// UTF-16 to UTF-8; invalid input (an unpaired surrogate) gives the empty string.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The arguments after the program name, as UTF-8. An argument that is not valid text in the
// system's encoding is passed as the empty string; the list keeps its length.
std::vector<std::string> CommandLineArgumentsUtf8(int argc, char **argv);

} // namespace velmo::runner
