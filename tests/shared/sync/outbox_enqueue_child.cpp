// Queues one learning record for account "u1" in the given storage folder, prints "queued" once
// the outbox acknowledged it, and keeps running until it is killed.

#include "core/api_client/api_client.h"
#include "shared/storage/box_store.h"
#include "shared/sync/learning_sync.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<void> queueOne()
{
    co_await velmo::LearningSync::bindUser(QStringLiteral("u1"));
    velmo::OutboxRecord record;
    record.opId = QStringLiteral("op-crash");
    record.kind = QStringLiteral("playProgress");
    record.method = QStringLiteral("POST");
    record.endpoint = QStringLiteral("/play-progress");
    velmo::json::Object payload;
    payload["opId"] = velmo::json::toValue(record.opId);
    record.payload = velmo::json::SharedObject(std::move(payload));
    record.clientCreatedAt = velmo::DateTime::fromQDateTime(QDateTime::currentDateTime());
    const bool queued = co_await velmo::LearningSync::enqueue(record);
    std::printf(queued ? "queued\n" : "refused\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    // A small root of its own: nothing is ever sent, so the client points nowhere.
    velmo::SystemClock clock;
    velmo::BoxStore boxes(QString::fromLocal8Bit(argv[1]), std::make_shared<velmo::TypeRegistry>());
    velmo::ApiClientSettings settings;
    settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    settings.clock = &clock;
    velmo::ApiClient client(settings);
    velmo::LearningSyncHub hub({&boxes, &client, &clock, {}});
    velmo::RootBinding<velmo::LearningSyncHub> binding(hub);
    QTimer::singleShot(0, [] { queueOne(); });
    return application.exec();
}
