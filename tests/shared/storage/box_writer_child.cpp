// A process the box store tests kill at some point of its work on a folder of boxes:
//   box_writer_child <folder>         writes a burst of records into one box without end, printing
//                                     the highest index of every committed batch;
//   box_writer_child <folder> hold    opens that box, prints "open" and keeps it open;
//   box_writer_child <folder> create  creates new boxes one after another without end, printing
//                                     the number of every box it opened and closed again.

#include "shared/storage/box_store.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

const QString kBoxName = QStringLiteral("learning_outbox_u1");

void printLine(long long value)
{
    std::printf("%lld\n", value);
    std::fflush(stdout);
}

int writeBurst(QCoreApplication &application, velmo::BoxStore &store)
{
    velmo::Box &box = store.openBox(kBoxName);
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
            if (watcher->future().isValid() && !watcher->isCanceled())
                printLine(last);
        });
        watcher->setFuture(committed);
    });
    burst.start(0);
    return application.exec();
}

int hold(QCoreApplication &application, velmo::BoxStore &store)
{
    store.openBox(kBoxName);
    std::printf("open\n");
    std::fflush(stdout);
    return application.exec();
}

[[noreturn]] void createBoxes(velmo::BoxStore &store)
{
    for (long long number = 0;; ++number) {
        const QString name = QStringLiteral("created_%1").arg(number);
        store.openBox(name);
        store.closeBox(name);
        printLine(number);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    velmo::BoxStore store(QString::fromLocal8Bit(argv[1]), std::make_shared<velmo::TypeRegistry>());
    const char *mode = argc > 2 ? argv[2] : "burst";
    if (std::strcmp(mode, "hold") == 0)
        return hold(application, store);
    if (std::strcmp(mode, "create") == 0)
        createBoxes(store);
    return writeBurst(application, store);
}
