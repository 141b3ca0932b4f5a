// The media engine adapter's cost on the UI thread. Target: one engine position event handled on
// the UI thread (the wakeup drain, the 200 ms throttle, the value holders and the listenable)
// under 0.2 ms.
//
// The engine opens an address the loopback server holds, so it stays quiet while the benchmark
// hands it position events: through the drain after the engine's wakeup (the whole path), and
// straight into the event handler.

#include "core/player/adapter/media_kit_adapter.h"
#include "support/loopback_http_server.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <mpv/client.h>

namespace {

using namespace std::chrono_literals;

class NoCrashReporter final : public velmo::CrashReporter
{
public:
    void addBreadcrumb(velmo::CrashBreadcrumb) override {}
    void reportMessage(QString, velmo::CrashLevel, velmo::CrashScope) override {}
    void reportException(std::exception_ptr, velmo::CrashScope) override {}
};

struct HeldAdapter
{
    HeldAdapter()
    {
        server.on("GET", "/held.mp4", {velmo::testing::ServerResponse::held()});
        velmo::MediaKitAdapterOptions options;
        options.playerOptions.audioOutput = QStringLiteral("null");
        adapter = std::make_unique<velmo::MediaKitAdapter>(
            velmo::MediaKitEnvironment{clock, reporter, {}, velmo::MediaFileTypeConfig::builtIn()},
            std::move(options));
        init.emplace(adapter->init(server.baseUrl().toString() + QStringLiteral("/held.mp4")));
        server.waitForRequests(1, 10000);
        listener = adapter->positionListenable().value();
    }
    ~HeldAdapter() { adapter->dispose(); }

    void position(double seconds)
    {
        mpv_event_property property{"time-pos", MPV_FORMAT_DOUBLE, &seconds};
        mpv_event event{MPV_EVENT_PROPERTY_CHANGE, 0, 1, &property};
        adapter->player()->handleEvent(event);
    }

    velmo::SystemClock clock;
    NoCrashReporter reporter;
    velmo::testing::LoopbackHttpServer server;
    std::unique_ptr<velmo::MediaKitAdapter> adapter;
    std::optional<QCoro::Task<void>> init;
    velmo::MediaDuration listener{0};
};

void BM_PositionEventHandled(benchmark::State &state)
{
    HeldAdapter held;
    velmo::Subscription stream =
        held.adapter->stream().position.listen([](const velmo::MediaDuration &) {});
    double seconds = 0;
    for (auto _ : state) {
        seconds += 0.05;
        held.position(seconds);
    }
    benchmark::DoNotOptimize(held.adapter->state());
}
BENCHMARK(BM_PositionEventHandled)->Unit(benchmark::kMicrosecond);

// The wakeup, the queued drain of the engine's queue on this thread, and one position event
// through it.
void BM_WakeupDrainAndPositionEvent(benchmark::State &state)
{
    HeldAdapter held;
    double seconds = 0;
    for (auto _ : state) {
        seconds += 0.05;
        mpv_wakeup(held.adapter->player()->handle());
        QCoreApplication::processEvents();
        held.position(seconds);
    }
}
BENCHMARK(BM_WakeupDrainAndPositionEvent)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
