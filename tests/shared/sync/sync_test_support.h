#pragma once

// The learning outbox tests' fixture, a small application root: a box store in a temporary
// folder, a client wired to the loopback server on a fake clock (no retry waits), and a
// LearningSyncHub over both bound to the LearningSync entry, with a session account the test can
// change.

#include "core/api_client/api_client.h"
#include "shared/storage/box_store.h"
#include "shared/sync/learning_sync.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace velmo::testing {

inline OutboxRecord outboxRecord(const QString &opId, const DateTime &createdAt,
                                 const QString &kind = QStringLiteral("playProgress"),
                                 const QString &method = QStringLiteral("POST"),
                                 const QString &endpoint = QStringLiteral("/play-progress"))
{
    OutboxRecord record;
    record.opId = opId;
    record.userId = QStringLiteral("u1");
    record.kind = kind;
    record.method = method;
    record.endpoint = endpoint;
    json::Object payload;
    payload["opId"] = json::toValue(opId);
    record.payload = json::SharedObject(std::move(payload));
    record.clientCreatedAt = createdAt;
    return record;
}

class SyncFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        openBoxes();
        ApiClientSettings settings;
        settings.baseUrl = server.baseUrl();
        settings.clock = &clock;
        settings.retryDelays.clear();
        client = std::make_unique<ApiClient>(settings);
        configureSync();
    }

    void TearDown() override { closeSync(); }

    void openBoxes()
    {
        boxes = std::make_unique<BoxStore>(folder.path(), std::make_shared<TypeRegistry>());
    }

    // A new hub over the current boxes, bound to the entry in place of the last one.
    void configureSync()
    {
        closeSync();
        hub = std::make_unique<LearningSyncHub>(LearningSyncEnvironment{
            boxes.get(), client.get(), &clock, [this] { return sessionUser; }});
        binding = std::make_unique<RootBinding<LearningSyncHub>>(*hub);
    }
    void closeSync()
    {
        binding.reset();
        hub.reset();
    }

    // The clock's local time, as callers stamp records.
    DateTime now(qint64 offsetSeconds = 0) const
    {
        return DateTime::fromQDateTime(clock.now().addSecs(offsetSeconds).toLocalTime());
    }

    void bind(const QString &userId) { awaitTask(LearningSync::bindUser(userId)); }
    bool enqueue(const OutboxRecord &record) { return awaitTask(LearningSync::enqueue(record)); }
    LearningSyncFlushResult flush() { return awaitTask(LearningSync::flush()); }

    QStringList requestedOpIds() const
    {
        QStringList ids;
        for (const RecordedRequest &request : server.requests())
            ids.append(json::toQString(request.jsonBody().at("opId").as_string()));
        return ids;
    }

    QTemporaryDir folder;
    FakeClock clock;
    LoopbackHttpServer server;
    std::unique_ptr<BoxStore> boxes;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<LearningSyncHub> hub;
    std::unique_ptr<RootBinding<LearningSyncHub>> binding;
    std::optional<QString> sessionUser = QStringLiteral("u1");
};

} // namespace velmo::testing
