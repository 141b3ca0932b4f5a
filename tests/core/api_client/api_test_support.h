#pragma once

// Shared pieces of the API client tests: a session store that records renewals, waiting for a
// task with a bound, and a client wired to the loopback server and a fake clock.

#include "core/api_client/api_client.h"
#include "core/time/server_clock.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace velmo::testing {

class RecordingSession final : public ApiSessionSource
{
public:
    std::optional<QString> token;
    QList<DateTime> renewals;

    std::optional<QString> validSessionToken() override { return token; }
    QCoro::Task<void> renewExpiresAt(DateTime expiresAt) override
    {
        renewals.append(expiresAt);
        co_return;
    }
};

class ApiClientFixture : public ::testing::Test
{
protected:
    void SetUp() override { client = std::make_unique<ApiClient>(settings()); }

    ApiClientSettings settings()
    {
        ApiClientSettings settings;
        settings.baseUrl = server.baseUrl();
        settings.appVersion = QStringLiteral("2.3.4");
        settings.timezone = [this] { return timezone; };
        settings.platform = [] { return std::optional<QString>(QStringLiteral("windows")); };
        settings.isOffline = [this] { return offline; };
        settings.session = session;
        settings.clock = &clock;
        settings.serverClock = &serverClockInstance;
        settings.networkStatus = &networkStatus;
        return settings;
    }

    // Waits until the next timer of the fake clock is due in exactly `delay`, then runs it.
    void advanceWhenDueIn(std::chrono::milliseconds delay)
    {
        ASSERT_TRUE(
            velmo::testing::waitUntil([&] { return clock.nextTimerDueIn() == delay; }, 5000))
            << "next timer due in "
            << (clock.nextTimerDueIn() ? clock.nextTimerDueIn()->count() : -1) << " ms";
        clock.advance(delay);
    }

    // The waits of the three retries.
    void advanceThroughRetries()
    {
        using namespace std::chrono_literals;
        for (const auto wait : {1000ms, 3000ms, 5000ms})
            advanceWhenDueIn(wait);
    }

    FakeClock clock;
    ServerClock serverClockInstance{clock};
    NetworkStatus networkStatus;
    LoopbackHttpServer server;
    std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();
    std::optional<QString> timezone = QStringLiteral("Asia/Shanghai");
    bool offline = false;
    std::unique_ptr<ApiClient> client;
};

inline ApiFailure apiFailure(QString message, ApiFailureReason reason,
                             std::optional<int> status = std::nullopt,
                             std::optional<QString> code = std::nullopt)
{
    return ApiFailure{std::move(message), reason, status, std::move(code)};
}

inline ApiParse<json::Value> asJson()
{
    return [](const json::Value &value) { return value; };
}

inline ApiParse<QString> asText()
{
    return [](const json::Value &value) { return json::FromJson<QString>::read(value, "data"); };
}

} // namespace velmo::testing
