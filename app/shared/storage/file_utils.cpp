#include "shared/storage/file_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#if defined(Q_OS_WIN)
#  include <io.h>
#else
#  include <fcntl.h>
#  include <unistd.h>
#endif

namespace velmo::storage {

namespace {

[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason)
{
    throw std::runtime_error(
        QString(what + QStringLiteral(" ") + path + QStringLiteral(": ") + reason).toStdString());
}

} // namespace

void syncToDisk(QFile &file)
{
    if (!file.flush())
        fail(QStringLiteral("Cannot write"), file.fileName(), file.errorString());
#if defined(Q_OS_WIN)
    const int result = ::_commit(file.handle());
#else
    const int result = ::fsync(file.handle());
#endif
    if (result != 0)
        fail(QStringLiteral("Cannot sync"), file.fileName(),
             QString::fromLocal8Bit(std::strerror(errno)));
}

bool syncFolder(const QString &folder)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(folder);
    return true;
#else
    const int handle =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
#endif
}

void copyFileSynced(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read"), source, in.errorString());
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(QStringLiteral("Cannot create"), destination, out.errorString());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            fail(QStringLiteral("Cannot read"), source, in.errorString());
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read)
            fail(QStringLiteral("Cannot write"), destination, out.errorString());
    }
    syncToDisk(out);
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("Cannot create the folder"), folder, QStringLiteral("mkpath failed"));
    // QSaveFile writes beside the target, syncs and renames over it on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot write"), path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("Cannot write"), path, file.errorString());
}

} // namespace velmo::storage
