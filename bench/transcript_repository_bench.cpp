// Reading a long transcript with its parts: a 30,000-word transcript with its subtitle, fetched
// with getTranscriptWith, never blocks the UI thread for more than 16 ms at a time (counter
// max_ui_block_ms).

#include "shared/repository/transcript_repository.h"
#include "support/loopback_http_server.h"
#include "transcript_generator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

using namespace velmo;

void BM_ReadLongTranscriptOffTheUiThread(benchmark::State &state)
{
    // The server answers from a thread of its own, so only the client's work is measured here.
    auto *server = new testing::LoopbackHttpServer;
    QThread serverThread;
    const QByteArray body = json::toText(json::Object{
        {"success", true}, {"data", testing::generateTranscriptJson(testing::TranscriptShape{})}});
    server->on("GET", "/transcript/42/with",
               {testing::ServerResponse::text(200, body, "application/json")});
    SystemClock clock;
    ApiClientSettings settings;
    settings.baseUrl = server->baseUrl();
    settings.clock = &clock;
    server->moveToThread(&serverThread);
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();
    ApiClient client(settings);
    const TranscriptRepository repository(client);
    const QStringList parts{QStringLiteral("media"), QStringLiteral("subtitle"),
                            QStringLiteral("playProgress")};

    double worstBlockMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        double longestGap = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        // A plain event loop: QTest::qWaitFor sleeps between its checks, which would read as
        // blocking.
        QEventLoop loop;
        // Kept past the measurement: releasing the records is the caller's work, not reading.
        std::optional<Transcript> transcript;
        bool failed = false;
        auto run = [&]() -> QCoro::Task<void> {
            try {
                transcript = co_await repository.getTranscriptWith(QStringLiteral("42"), parts);
            } catch (const std::exception &) {
                failed = true;
            }
            loop.quit();
        };
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        sinceTick.start();
        ticker.start();
        auto task = run();
        loop.exec();
        ticker.stop();
        if (failed || !transcript || !transcript->subtitle)
            state.SkipWithError("the transcript did not decode");
        worstBlockMs = std::max(worstBlockMs, longestGap);
    }
    state.counters["max_ui_block_ms"] = worstBlockMs;
    state.counters["megabytes"] = double(body.size()) / (1024.0 * 1024.0);
    serverThread.quit();
    serverThread.wait();
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ReadLongTranscriptOffTheUiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
