#pragma once

// What the short-video tests share: a task started now and awaited later (so the fake clock can
// move while it runs), and web client settings that send Douyin's hosts to the loopback server.

#include "core/api_client/web_http_client.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QStringList>

#include <memory>

namespace velmo::testing {

template<typename T>
class Started
{
public:
    explicit Started(QCoro::Task<T> &&task)
        : m_settled(std::make_shared<detail::Settled<T>>())
    {
        detail::settleInto<T>(std::move(task), m_settled);
    }
    bool done() const { return m_settled->done; }
    // The value, or the exception rethrown; fails the test when the task does not settle.
    T result(int timeoutMs = 10000)
    {
        if (!detail::waitForSettled(*m_settled, timeoutMs)) {
            ADD_FAILURE() << "the task did not finish";
            throw std::runtime_error("the task did not finish");
        }
        if (m_settled->error)
            std::rethrow_exception(m_settled->error);
        return std::move(*m_settled->value);
    }
    std::exception_ptr error(int timeoutMs = 10000)
    {
        detail::waitForSettled(*m_settled, timeoutMs);
        return m_settled->error;
    }

private:
    std::shared_ptr<detail::Settled<T>> m_settled;
};

// The hosts the tests speak of, all served by one loopback server over plain HTTP.
inline WebHttpClientSettings loopbackSettings(Clock &clock, const LoopbackHttpServer &server,
                                              const QStringList &hosts = {})
{
    WebHttpClientSettings settings;
    settings.clock = &clock;
    QStringList all = hosts;
    all << QStringLiteral("www.douyin.com") << QStringLiteral("www.iesdouyin.com")
        << QStringLiteral("v.douyin.com") << QStringLiteral("ttwid.bytedance.com")
        << QStringLiteral("elsewhere.example");
    for (const QString &host : all)
        settings.hostMap.insert(host, server.baseUrl());
    return settings;
}

// The text of an exception, whatever its type.
inline QString errorText(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("<no error>");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("<unknown>");
    }
}

} // namespace velmo::testing

#include "core/json/json.h"
#include "shared/repository/douyin_import_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace velmo::testing {

// A Douyin page whose route data holds `item` under the video route.
inline QByteArray douyinPage(const json::Value &item, const char *route = "video_(id)/page")
{
    json::Object container{{"item_list", json::Array{item}}};
    json::Object loader;
    loader[route] = json::Object{{"videoInfoRes", container}};
    const json::Object data{{"loaderData", loader}};
    return "<html><head><script>var x = 1;</script></head><body><script>window._ROUTER_DATA = " +
           json::toText(data) + "</script></body></html>";
}

inline json::Object douyinItem(const QString &id, const QString &playUrl)
{
    return json::Object{
        {"aweme_id", json::fromQString(id)},
        {"desc", "a video"},
        {"video",
         json::Object{
             {"play_addr", json::Object{{"url_list", json::Array{json::fromQString(playUrl)}}}},
             {"cover", json::Object{{"url_list", json::Array{"https://p.example/c.jpg"}}}},
             {"duration", 15000}}}};
}

// Runs the event loop, moving the fake clock over the short pauses (up to `pause`) the task
// waits for, until the task settles. Longer timers (request time-outs) never fire here.
template<typename T>
T driveWithPauses(Started<T> &task, FakeClock &clock,
                  std::chrono::milliseconds pause = std::chrono::milliseconds(2000))
{
    const QDeadlineTimer deadline(10000);
    while (!task.done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (const auto next = clock.nextTimerDueIn(); next && *next <= pause)
            clock.advance(*next);
    }
    return task.result(1);
}

} // namespace velmo::testing
