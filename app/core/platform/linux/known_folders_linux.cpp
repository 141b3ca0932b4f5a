#include "core/platform/known_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

// The XDG base folders stand in for the Windows known folders.

namespace velmo::platform {

namespace {

QString homeFolder()
{
    const QString home = QDir::homePath();
    if (home.isEmpty())
        throw std::runtime_error("the home folder is unknown");
    return home;
}

// An XDG variable counts only when it holds an absolute path (XDG base directory rules).
QString xdgFolder(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(homeFolder() + QLatin1Char('/') + fallbackBelowHome);
}

} // namespace

QString localAppDataFolder()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString documentsFolder()
{
    QString folder = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Unlike the Windows known folder, the XDG documents folder is often missing: a folder that
    // does not exist counts as none.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw std::runtime_error("the documents folder does not exist");
    return QDir::cleanPath(folder);
}

QString applicationSupportFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) +
           QStringLiteral("/Brisko/Velmorakinto");
}

QString temporaryFolder()
{
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        throw std::runtime_error("the temporary folder is unknown");
    return QDir::cleanPath(folder);
}

} // namespace velmo::platform
