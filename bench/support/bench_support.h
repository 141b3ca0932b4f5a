#pragma once

// What the benchmarks of large answers share: a loopback server that answers from a thread of its
// own, so that only the client's work is measured, and the measure of the longest stretch the UI
// thread goes without turning its event loop.
//
//     const bench::ServerThread server([&](testing::LoopbackHttpServer &routes) {
//         routes.on("GET", "/catalog", {testing::ServerResponse::text(200, body)});
//     });
//     settings.baseUrl = server.baseUrl();
//     ...
//     const double ms = bench::longestUiBlockMs([&]() -> QCoro::Task<void> { ... });

#include "support/loopback_http_server.h"

#include <QThread>
#include <QUrl>

#include <functional>

#include <qcoro/qcorotask.h>

namespace velmo::bench {

class ServerThread
{
public:
    // Builds the server on this thread, lets `routes` script it, then moves it to its own thread.
    explicit ServerThread(const std::function<void(testing::LoopbackHttpServer &)> &routes);
    // Stops the thread; the server is released on it.
    ~ServerThread();
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    QUrl baseUrl() const { return m_baseUrl; }

private:
    QThread m_thread;
    QUrl m_baseUrl;
};

// Runs `work` in a plain event loop of the calling thread beside a ticker that fires on every turn,
// and gives the longest time in milliseconds between two ticks. (QTest::qWaitFor sleeps between
// its checks, which would read as blocking.) Gives up after 60 s; rethrows what `work` threw.
double longestUiBlockMs(const std::function<QCoro::Task<void>()> &work);

} // namespace velmo::bench
