#include "support/bench_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace velmo::bench {

ServerThread::ServerThread(const std::function<void(testing::LoopbackHttpServer &)> &routes)
{
    auto *server = new testing::LoopbackHttpServer;
    routes(*server);
    m_baseUrl = server->baseUrl();
    server->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
    m_thread.start();
}

ServerThread::~ServerThread()
{
    m_thread.quit();
    m_thread.wait();
}

double longestUiBlockMs(const std::function<QCoro::Task<void>()> &work)
{
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QEventLoop loop;
    std::exception_ptr failure;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await work();
        } catch (...) {
            failure = std::current_exception();
        }
        loop.quit();
    };
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    sinceTick.start();
    ticker.start();
    auto task = run();
    loop.exec();
    ticker.stop();
    if (failure)
        std::rethrow_exception(failure);
    return longestGap;
}

} // namespace velmo::bench
