// Writes a burst of records into a box without end, printing the highest index of every committed
// batch; the box store tests kill it at some point of the burst.

#include "shared/storage/box_store.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    velmo::BoxStore store(QString::fromLocal8Bit(argv[1]), std::make_shared<velmo::TypeRegistry>());
    velmo::Box &box = store.openBox(QStringLiteral("learning_outbox_u1"));

    qint64 next = 0;
    QTimer burst;
    QObject::connect(&burst, &QTimer::timeout, [&] {
        QFuture<void> committed;
        for (int i = 0; i < 25; ++i, ++next) {
            committed = box.put(QStringLiteral("event-%1").arg(next, 8, 10, QLatin1Char('0')),
                                QStringLiteral("payload %1").arg(next));
        }
        auto *watcher = new QFutureWatcher<void>(&application);
        const qint64 last = next - 1;
        QObject::connect(watcher, &QFutureWatcher<void>::finished, [watcher, last] {
            watcher->deleteLater();
            if (watcher->future().isValid() && !watcher->isCanceled()) {
                std::printf("%lld\n", static_cast<long long>(last));
                std::fflush(stdout);
            }
        });
        watcher->setFuture(committed);
    });
    burst.start(0);
    return application.exec();
}
