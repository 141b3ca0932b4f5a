#pragma once

// Small file operations the local stores share.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velmo::storage {

// Pushes what was written to `file` down to the disk. Throws std::runtime_error.
void syncToDisk(QFile &file);

// Pushes the folder's entries (a file created or renamed in it) down to the disk, where the
// system allows it; false when that failed. Windows keeps them with the file system's journal.
bool syncFolder(const QString &folder);

// Copies `source` to the new file `destination` (which must not exist) and syncs the copy.
// Throws std::runtime_error with the system's error text.
void copyFileSynced(const QString &source, const QString &destination);

// Replaces `path` with `bytes` through a temporary file and a rename, synced before the rename.
// Throws std::runtime_error.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace velmo::storage
