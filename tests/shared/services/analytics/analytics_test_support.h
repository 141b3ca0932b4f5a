#pragma once

// What the analytics tests share: a client whose calls can be held or made to fail, the events
// that reached the loopback capture host, and a wait that does not block the event loop.

#include "core/async/async_event.h"
#include "core/json/json.h"
#include "shared/services/analytics/analytics_client.h"
#include "support/loopback_http_server.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace velmo::testing {

// Records every call in order. identify can be held until release(); any call can be made to
// throw. Held calls are released when the client goes, so no coroutine stays suspended.
class ScriptedAnalyticsClient final : public AnalyticsClient
{
public:
    ~ScriptedAnalyticsClient() override { release(); }

    QStringList calls;
    std::optional<AnalyticsClientConfig> config;
    bool holdIdentify = false;
    std::optional<std::string> failSetup;
    std::optional<std::string> failCapture;
    std::optional<std::string> failIdentify;
    std::optional<std::string> failReload;
    std::optional<std::string> failReset;

    void release()
    {
        m_released = true;
        m_release.notifyAll();
    }

    QCoro::Task<void> setup(AnalyticsClientConfig settings) override
    {
        calls.append(QStringLiteral("setup"));
        if (failSetup)
            throw AnalyticsSetupError(*failSetup);
        config = std::move(settings);
        co_return;
    }
    QCoro::Task<void> capture(QString event, json::Object) override
    {
        calls.append(QStringLiteral("capture ") + event);
        if (failCapture)
            throw std::runtime_error(*failCapture);
        co_return;
    }
    QCoro::Task<void> identify(QString distinctId, json::Object) override
    {
        calls.append(QStringLiteral("identify ") + distinctId);
        while (holdIdentify && !m_released)
            co_await m_release.wait();
        if (failIdentify)
            throw std::runtime_error(*failIdentify);
        calls.append(QStringLiteral("identified ") + distinctId);
    }
    QCoro::Task<void> reloadFeatureFlags() override
    {
        calls.append(QStringLiteral("reload"));
        if (failReload)
            throw std::runtime_error(*failReload);
        co_return;
    }
    QCoro::Task<void> reset() override
    {
        calls.append(QStringLiteral("reset"));
        if (failReset)
            throw std::runtime_error(*failReset);
        co_return;
    }

private:
    AsyncEvent m_release;
    bool m_released = false;
};

// Every event of every batch that reached the capture host, in order.
inline QList<json::Object> sentEvents(const LoopbackHttpServer &server)
{
    QList<json::Object> events;
    for (const RecordedRequest &request : server.requestsTo("/batch/")) {
        const json::Value body = request.jsonBody();
        for (const json::Value &event : body.as_object().at("batch").as_array())
            events.append(event.as_object());
    }
    return events;
}

inline QStringList eventNames(const QList<json::Object> &events)
{
    QStringList names;
    for (const json::Object &event : events)
        names.append(json::toQString(event.at("event").as_string()));
    return names;
}

inline QString text(const json::Value &value)
{
    return value.is_string() ? json::toQString(value.as_string()) : QString();
}

// Starts the task and gives a flag that turns true when it has finished.
inline std::shared_ptr<bool> startWatched(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<void> running, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await std::move(running);
        *flag = true;
    }(std::move(task), done);
    return done;
}

} // namespace velmo::testing
