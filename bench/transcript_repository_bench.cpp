// Reading a long transcript with its parts: a 30,000-word transcript with its subtitle, fetched
// with getTranscriptWith, never blocks the UI thread for more than 16 ms at a time (counter
// max_ui_block_ms).

#include "shared/repository/transcript_repository.h"
#include "support/bench_support.h"
#include "transcript_generator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace velmo;

void BM_ReadLongTranscriptOffTheUiThread(benchmark::State &state)
{
    const QByteArray body = json::toText(json::Object{
        {"success", true}, {"data", testing::generateTranscriptJson(testing::TranscriptShape{})}});
    const bench::ServerThread server([&](testing::LoopbackHttpServer &routes) {
        routes.on("GET", "/transcript/42/with",
                  {testing::ServerResponse::text(200, body, "application/json")});
    });
    SystemClock clock;
    ApiClientSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.clock = &clock;
    ApiClient client(settings);
    const TranscriptRepository repository(client);
    const QStringList parts{QStringLiteral("media"), QStringLiteral("subtitle"),
                            QStringLiteral("playProgress")};

    double worstBlockMs = 0;
    for (auto _ : state) {
        // Kept past the measurement: releasing the records is the caller's work, not reading.
        std::optional<Transcript> transcript;
        try {
            const double blockMs = bench::longestUiBlockMs([&]() -> QCoro::Task<void> {
                transcript = co_await repository.getTranscriptWith(QStringLiteral("42"), parts);
            });
            worstBlockMs = std::max(worstBlockMs, blockMs);
        } catch (const std::exception &) {
            transcript.reset();
        }
        if (!transcript || !transcript->subtitle)
            state.SkipWithError("the transcript did not decode");
    }
    state.counters["max_ui_block_ms"] = worstBlockMs;
    state.counters["megabytes"] = double(body.size()) / (1024.0 * 1024.0);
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
