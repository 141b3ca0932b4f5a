#pragma once

// Small file helpers of the storage tests.

#include "support/wait_until.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace velmo::testing {

inline void writeBytes(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the fixture file");
    // Written out first, or closing the file would touch the time again.
    file.flush();
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names of the entries directly in `folder`, sorted, hidden ones included.
inline QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Waits (briefly) for the event loop and the storage thread to finish `future`; the watcher
// wakes the wait when the storage thread finishes it.
template<typename T>
bool finishes(const QFuture<T> &future)
{
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    return waitUntil([&] { return future.isFinished(); }, 5000);
}

// A task that completes with the future, for awaitTask.
inline QCoro::Task<void> done(QFuture<void> future)
{
    co_await future;
}

} // namespace velmo::testing
