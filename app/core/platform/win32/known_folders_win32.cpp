#include "core/platform/known_folders.h"

#include <QDir>

#include <stdexcept>
#include <string>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace velmo::platform {

namespace {

// The path of a known folder as the system reports it, without creating it, with "/" separators.
QString knownFolder(REFKNOWNFOLDERID id, const char *label)
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    if (FAILED(result)) {
        CoTaskMemFree(path);
        throw std::runtime_error(
            std::string("SHGetKnownFolderPath failed for ") + label + " (HRESULT 0x" +
            QString::number(static_cast<quint32>(result), 16).toStdString() + ")");
    }
    const QString folder = path ? QString::fromWCharArray(path) : QString();
    CoTaskMemFree(path);
    return folder.isEmpty() ? folder : QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

} // namespace

QString localAppDataFolder()
{
    return knownFolder(FOLDERID_LocalAppData, "LocalAppData");
}

QString documentsFolder()
{
    const QString folder = knownFolder(FOLDERID_Documents, "Documents");
    if (folder.isEmpty())
        throw std::runtime_error("the Documents folder has no path");
    return folder;
}

QString applicationSupportFolder()
{
    const QString roaming = knownFolder(FOLDERID_RoamingAppData, "RoamingAppData");
    if (roaming.isEmpty())
        throw std::runtime_error("the RoamingAppData folder has no path");
    return roaming + QStringLiteral("/Brisko/Velmorakinto");
}

QString temporaryFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("GetTempPathW failed");
    return QDir::cleanPath(
        QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(length))));
}

} // namespace velmo::platform
