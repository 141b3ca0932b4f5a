#include "shared/storage/app_storage_dir.h"

#include "core/logging/log.h"
#include "core/platform/known_folders.h"
#include "shared/storage/box_files.h"
#include "shared/storage/file_utils.h"
#include "shared/storage/storage_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace velmo {

namespace {

const QString kDataExtension = QLatin1String(kBoxDataExtension);
const QString kLockExtension = QLatin1String(kBoxLockExtension);

QString joinPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

QString markerPath(const QString &target)
{
    return joinPath(target, QLatin1String(kMigrationMarkerName));
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

void defaultCopy(const QString &source, const QString &destination)
{
    storage::copyFileSynced(source, destination);
}

// The marker holds "1" and a line break, synced before it counts.
void writeMarker(const QString &target)
{
    QSaveFile marker(markerPath(target));
    if (!marker.open(QIODevice::WriteOnly) || marker.write("1\n") != 2 || !marker.commit())
        throw StorageMigrationError(QStringLiteral("Cannot write the migration marker: ") +
                                        marker.errorString(),
                                    markerPath(target));
}

// The box name of a data or lock file name, or an empty text for other files.
QString boxNameOf(const QString &fileName, bool includeLocks)
{
    if (fileName.endsWith(kDataExtension))
        return fileName.chopped(kDataExtension.size());
    if (includeLocks && fileName.endsWith(kLockExtension))
        return fileName.chopped(kLockExtension.size());
    return {};
}

bool isDataFile(const QString &path)
{
    return path.endsWith(kDataExtension);
}

} // namespace

StorageMigrationError::StorageMigrationError(const QString &message, const QString &path)
    : std::runtime_error(
          (path.isEmpty() ? message : message + QStringLiteral(": ") + path).toStdString())
    , m_message(message)
    , m_path(path)
{}

FolderLookups FolderLookups::system()
{
    return {&platform::localAppDataFolder, &platform::documentsFolder,
            &platform::applicationSupportFolder, &platform::temporaryFolder};
}

AppStorageLocations::AppStorageLocations(FolderLookups lookups, FileCopier copier)
    : m_lookups(std::move(lookups))
    , m_copier(std::move(copier))
{}

AppStorageLocations &AppStorageLocations::process()
{
    static AppStorageLocations locations(FolderLookups::system());
    return locations;
}

QString AppStorageLocations::storageDir()
{
    std::lock_guard lock(m_storageMutex);
    if (m_storageDir)
        return *m_storageDir;
    const FolderLookup localAppData = m_lookups.localAppData;
    const std::optional<QString> target = tryResolveDirectory(
        [&localAppData] {
            const QString base = localAppData ? localAppData() : QString();
            if (base.isEmpty())
                throw std::runtime_error("Windows LocalAppData is unavailable");
            return QDir::cleanPath(base + QStringLiteral("/Brisko/Velmorakinto"));
        },
        QStringLiteral("LocalAppData"));
    const std::optional<QString> legacy =
        tryResolveDirectory(m_lookups.documents, QStringLiteral("Documents"));
    m_storageDir =
        prepareWindowsAppStorage(legacy, target, [this] { return filesDir(); }, m_copier);
    return *m_storageDir;
}

QString AppStorageLocations::filesDir()
{
    std::lock_guard lock(m_filesMutex);
    if (m_filesDir)
        return *m_filesDir;
    std::optional<QString> folder =
        tryResolveDirectory(m_lookups.documents, QStringLiteral("application documents"));
    if (!folder)
        folder = tryResolveDirectory(m_lookups.applicationSupport,
                                     QStringLiteral("application support"));
    if (!folder) {
        if (!m_lookups.temporary)
            throw std::runtime_error("no temporary folder");
        folder = m_lookups.temporary();
    }
    m_filesDir = folder;
    return *m_filesDir;
}

QString resolveAppStorageDir()
{
    return AppStorageLocations::process().storageDir();
}

QString resolveAppFilesDir()
{
    return AppStorageLocations::process().filesDir();
}

std::optional<QString> tryResolveDirectory(const FolderLookup &lookup, const QString &label)
{
    try {
        if (!lookup)
            throw std::runtime_error("no lookup for this folder");
        return lookup();
    } catch (const std::exception &error) {
        qCWarning(lcAppStorageDir).noquote() << QStringLiteral("Failed to resolve ") + label +
                                                    QStringLiteral(" directory: ") +
                                                    describe(error);
        return std::nullopt;
    }
}

QString prepareWindowsAppStorage(const std::optional<QString> &legacy,
                                 const std::optional<QString> &target,
                                 const std::function<QString()> &filesDir, const FileCopier &copier)
{
    if (target && !legacy) {
        if (QFileInfo::exists(markerPath(*target)))
            return *target;
        // Without Documents there is nothing to move: the target becomes the storage folder
        // straight away rather than a fallback such as the temporary folder.
        try {
            if (!QDir().mkpath(*target))
                throw StorageMigrationError(QStringLiteral("Cannot create the storage folder"),
                                            *target);
            writeMarker(*target);
            return *target;
        } catch (const std::exception &error) {
            qCWarning(lcAppStorageDir).noquote()
                << QStringLiteral(
                       "Failed to prepare the LocalAppData folder; using the application files folder: ") +
                       describe(error);
            return filesDir();
        }
    }
    if (!legacy)
        return filesDir();
    if (!target)
        return *legacy;
    try {
        migrateWindowsAppStorage(*legacy, *target, copier);
        return *target;
    } catch (const std::exception &error) {
        qCWarning(lcAppStorageDir).noquote()
            << QStringLiteral(
                   "Windows app-data migration failed; using Documents for this launch: ") +
                   describe(error);
        return *legacy;
    }
}

void migrateWindowsAppStorage(const QString &legacy, const QString &target,
                              const FileCopier &copier)
{
    if (samePath(target, legacy))
        return;
    if (!QFileInfo(legacy).isDir())
        throw StorageMigrationError(QStringLiteral("Legacy Documents directory is unavailable"),
                                    legacy);
    if (!QDir().mkpath(target))
        throw StorageMigrationError(QStringLiteral("Cannot create the storage folder"), target);
    if (!QFileInfo::exists(markerPath(target))) {
        for (const QString &file : appBoxFilesIn(legacy, false))
            copyBoxFile(file, target, copier);
        writeMarker(target);
    }
    cleanupLegacyBoxFiles(legacy, target, copier);
}

bool isAppBoxName(const QString &name)
{
    static const QRegularExpression userBoxStemPattern(QStringLiteral(
        "^(?:downloads|learning_outbox|offline_content_sources|offline_transcripts)_[A-Za-z0-9_-]+$"));
    return name == QLatin1String(kPersistedStateBoxName) ||
           userBoxStemPattern.match(name).hasMatch();
}

QStringList appBoxFilesIn(const QString &folder, bool includeLocks)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return {};
    if (!info.isDir() || !info.isReadable())
        throw StorageMigrationError(QStringLiteral("Cannot list the folder"), folder);
    QStringList files;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        const QString name = boxNameOf(entry.fileName(), includeLocks);
        if (!name.isEmpty() && isAppBoxName(name))
            files.append(entry.absoluteFilePath());
    }
    // By character code, whatever the locale.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return files;
}

void copyBoxFile(const QString &source, const QString &targetFolder, const FileCopier &copier)
{
    const QString destination = joinPath(targetFolder, QFileInfo(source).fileName());
    const QString temporary = destination + QLatin1String(kMigratingSuffix);
    try {
        if (QFileInfo::exists(temporary) && !QFile::remove(temporary))
            throw StorageMigrationError(QStringLiteral("Cannot delete the unfinished copy"),
                                        temporary);
        (copier ? copier : FileCopier(&defaultCopy))(source, temporary);
        const qint64 sourceLength = QFileInfo(source).size();
        const qint64 copyLength = QFileInfo(temporary).size();
        if (sourceLength != copyLength)
            throw StorageMigrationError(QStringLiteral("Copied file length mismatch (%1 != %2)")
                                            .arg(sourceLength)
                                            .arg(copyLength),
                                        source);
        const QDateTime modified = QFileInfo(source).lastModified();
        QFile copy(temporary);
        if (!copy.open(QIODevice::ReadWrite) ||
            !copy.setFileTime(modified, QFileDevice::FileModificationTime))
            throw StorageMigrationError(QStringLiteral("Cannot set the modification time: ") +
                                            copy.errorString(),
                                        temporary);
        copy.close();
        if (QFileInfo::exists(destination) && !QFile::remove(destination))
            throw StorageMigrationError(QStringLiteral("Cannot replace the earlier copy"),
                                        destination);
        if (!QFile::rename(temporary, destination))
            throw StorageMigrationError(QStringLiteral("Cannot rename the copy"), temporary);
    } catch (...) {
        if (QFileInfo::exists(temporary))
            QFile::remove(temporary);
        throw;
    }
}

void cleanupLegacyBoxFiles(const QString &legacy, const QString &target, const FileCopier &copier)
{
    QStringList files;
    try {
        files = appBoxFilesIn(legacy, true);
    } catch (const std::exception &error) {
        qCWarning(lcAppStorageDir).noquote()
            << QStringLiteral("Failed to enumerate legacy app data in ") + legacy +
                   QStringLiteral(": ") + describe(error);
        return;
    }
    for (const QString &file : std::as_const(files)) {
        const QFileInfo legacyInfo(file);
        if (!legacyInfo.exists())
            continue;
        if (isDataFile(file)) {
            // A run that fell back to Documents may have written newer data here: keep it.
            const QFileInfo targetInfo(joinPath(target, legacyInfo.fileName()));
            if (!targetInfo.exists() || legacyInfo.lastModified() > targetInfo.lastModified()) {
                try {
                    copyBoxFile(file, target, copier);
                } catch (const std::exception &error) {
                    qCWarning(lcAppStorageDir).noquote()
                        << QStringLiteral("Failed to copy newer legacy file ") + file +
                               QStringLiteral("; keeping it: ") + describe(error);
                    continue;
                }
            }
        }
        QFile legacyFile(file);
        if (!legacyFile.remove()) {
            qCWarning(lcAppStorageDir).noquote()
                << QStringLiteral("Failed to remove migrated legacy file ") + file +
                       QStringLiteral(": ") + legacyFile.errorString();
        }
    }
}

bool samePath(const QString &a, const QString &b)
{
    const QString left = QDir::cleanPath(QFileInfo(a).absoluteFilePath());
    const QString right = QDir::cleanPath(QFileInfo(b).absoluteFilePath());
#if defined(Q_OS_WIN)
    auto fold = [](QString path) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        for (QChar &c : path) {
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                c = QChar(c.unicode() + ('a' - 'A'));
        }
        return path;
    };
    return fold(left) == fold(right);
#else
    return left == right;
#endif
}

} // namespace velmo
