#include "shared/storage/storage_writer.h"

#include <QThreadPool>

namespace velmo::storage {

namespace {

QThreadPool &serialPool()
{
    // One thread keeps the jobs in submission order; the pool waits for them when the process
    // exits normally.
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        pool.setObjectName(QStringLiteral("storage-writer"));
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

} // namespace

void submitWrite(std::function<void()> job)
{
    serialPool().start(std::move(job));
}

void waitForWrites()
{
    serialPool().waitForDone();
}

} // namespace velmo::storage
