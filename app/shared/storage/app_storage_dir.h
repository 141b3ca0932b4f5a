#pragma once

// The two folders of local data, each resolved once per run:
// - the storage folder (`resolveAppStorageDir`) where the box store keeps its box files: the
//   LocalAppData folder joined with "Brisko/Velmorakinto" (on Linux the XDG data home stands in
//   for LocalAppData). Earlier versions kept the box files directly in Documents; on the first
//   start with a usable target they are copied over once, verified by length, and removed from
//   Documents. The marker ".windows_local_app_data_migration_v1" in the target records that the
//   copy finished.
// - the application files folder (`resolveAppFilesDir`): Documents, else the application
//   support folder, else the temporary folder; it holds the larger files (offline media, the
//   import-source cache).

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace velmo {

// A failed migration step; `path` names the file or folder concerned.
class StorageMigrationError : public std::runtime_error
{
public:
    StorageMigrationError(const QString &message, const QString &path);
    const QString &message() const { return m_message; }
    const QString &path() const { return m_path; }

private:
    QString m_message;
    QString m_path;
};

// One folder lookup; throws when the system cannot name the folder.
using FolderLookup = std::function<QString()>;
// Copies a file to a new file; throws on failure. Replaceable so tests can break a copy.
using FileCopier = std::function<void(const QString &source, const QString &destination)>;

struct FolderLookups
{
    // The LocalAppData base folder; empty when the system reports no path.
    FolderLookup localAppData;
    FolderLookup documents;
    FolderLookup applicationSupport;
    FolderLookup temporary;

    // The platform's own folders (core/platform/known_folders.h).
    static FolderLookups system();
};

inline constexpr char kMigrationMarkerName[] = ".windows_local_app_data_migration_v1";
inline constexpr char kMigratingSuffix[] = ".migrating";

class AppStorageLocations
{
public:
    explicit AppStorageLocations(FolderLookups lookups, FileCopier copier = {});

    // The storage folder; resolved (and migrated) on the first call, the same result afterwards.
    QString storageDir();
    // The application files folder; resolved on the first call. Throws only when even the
    // temporary folder cannot be named, and then tries again on the next call.
    QString filesDir();

    // The process's own locations over the platform's folders.
    static AppStorageLocations &process();

private:
    FolderLookups m_lookups;
    FileCopier m_copier;
    std::mutex m_storageMutex;
    std::optional<QString> m_storageDir;
    std::mutex m_filesMutex;
    std::optional<QString> m_filesDir;
};

QString resolveAppStorageDir();
QString resolveAppFilesDir();

// Runs one lookup; on failure logs "Failed to resolve <label> directory: <error>" and gives none.
std::optional<QString> tryResolveDirectory(const FolderLookup &lookup, const QString &label);

// Chooses the storage folder from the legacy Documents folder and the LocalAppData target, either
// of which may be none, migrating when both exist. `filesDir` gives the fallback folder.
QString prepareWindowsAppStorage(const std::optional<QString> &legacy,
                                 const std::optional<QString> &target,
                                 const std::function<QString()> &filesDir,
                                 const FileCopier &copier = {});

// The one-time copy and the clean-up of the legacy folder. Throws StorageMigrationError.
void migrateWindowsAppStorage(const QString &legacy, const QString &target,
                              const FileCopier &copier = {});

// Whether `name` (without extension) is one of the application's boxes: the persisted-state box
// or a per-user box "downloads_", "learning_outbox_", "offline_content_sources_" or
// "offline_transcripts_" followed by the user segment.
bool isAppBoxName(const QString &name);

// The application box data files (and, with `includeLocks`, their lock files) directly in
// `folder`, sorted by path. An absent folder gives an empty list; a folder that cannot be
// listed throws StorageMigrationError.
QStringList appBoxFilesIn(const QString &folder, bool includeLocks);

// Copies one box file into `targetFolder` through "<name>.migrating", verified by length, with
// the source's modification time. Throws StorageMigrationError; leaves no temporary file.
void copyBoxFile(const QString &source, const QString &targetFolder, const FileCopier &copier = {});

// Removes the application box files from the legacy folder. A data file whose modification time
// is later than its copy in `target` (or that has no copy there) is copied over first, and kept
// when that copy fails. Never throws; failures are logged.
void cleanupLegacyBoxFiles(const QString &legacy, const QString &target,
                           const FileCopier &copier = {});

// The folders' absolute normalised paths compared by the platform's rules (on Windows "/" and
// "\" alike and ASCII letters without regard to case).
bool samePath(const QString &a, const QString &b);

} // namespace velmo
