#include "core/platform/internet_settings.h"

#include <windows.h>

#include <string>

namespace velmo {

namespace {

constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::string errorText(LONG code)
{
    return "registry error " + std::to_string(code);
}

} // namespace

InternetSettingsRead readInternetSettings()
{
    InternetSettingsRead read;
    read.supported = true;
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS) {
        read.error = errorText(opened);
        return read;
    }
    DWORD enable = 0;
    DWORD size = sizeof(enable);
    DWORD type = 0;
    const LONG enableRead = RegQueryValueExW(key, L"ProxyEnable", nullptr, &type,
                                             reinterpret_cast<BYTE *>(&enable), &size);
    if (enableRead == ERROR_SUCCESS && type == REG_DWORD)
        read.proxyEnable = int(enable);
    else if (enableRead != ERROR_SUCCESS && enableRead != ERROR_FILE_NOT_FOUND)
        read.error = errorText(enableRead);
    DWORD bytes = 0;
    const LONG sizeRead = RegQueryValueExW(key, L"ProxyServer", nullptr, &type, nullptr, &bytes);
    if (sizeRead == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD capacity = DWORD(buffer.size() * sizeof(wchar_t));
        const LONG valueRead = RegQueryValueExW(key, L"ProxyServer", nullptr, &type,
                                                reinterpret_cast<BYTE *>(buffer.data()), &capacity);
        if (valueRead == ERROR_SUCCESS)
            read.proxyServer = std::wstring(buffer.c_str());
        else
            read.error = errorText(valueRead);
    } else if (sizeRead != ERROR_SUCCESS && sizeRead != ERROR_FILE_NOT_FOUND) {
        read.error = errorText(sizeRead);
    }
    RegCloseKey(key);
    return read;
}

} // namespace velmo
