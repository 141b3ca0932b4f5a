#pragma once

// The current user's Internet proxy settings as Windows keeps them under HKEY_CURRENT_USER
// "Software\Microsoft\Windows\CurrentVersion\Internet Settings". Other systems keep no such
// settings and answer unsupported.

#include <optional>
#include <string>

namespace velmo {

struct InternetSettingsRead
{
    // False where the system has no such settings.
    bool supported = false;
    // The integer value "ProxyEnable", none when missing.
    std::optional<int> proxyEnable;
    // The text value "ProxyServer", none when missing.
    std::optional<std::wstring> proxyServer;
    // Why opening or reading failed; empty on success.
    std::string error;
};

// Opens the key, reads both values and closes it again on every path.
InternetSettingsRead readInternetSettings();

} // namespace velmo
