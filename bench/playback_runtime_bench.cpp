// One playback reducer call on a 6,000-sentence transcript. The caller's loop plays the whole
// media under a single-sentence loop (two plays per sentence) and with no loop, with seeks
// landing at once; every call is timed on its own and the median and 99th percentile are
// reported (targets: median under 20 us, 99th percentile under 50 us).

#include "features/player/playback_runtime/playback_runtime.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace velmo;

constexpr int kSentences = 6000;
constexpr RuntimeDuration kSentenceLength = 2000ms;
constexpr RuntimeDuration kTick = 200ms;

PlaybackRuntimeState loadedState(RuntimeLoopPolicy loop)
{
    PlaybackRuntimeState state;
    QList<RuntimeSentenceWindow> windows;
    windows.reserve(kSentences);
    for (int index = 0; index < kSentences; ++index)
        windows.append({kSentenceLength * index, kSentenceLength * (index + 1) - 1ms, index});
    state.loadedSentenceRanges = windows;
    state.currentSentenceIndex = 0;
    state.isPlaying = true;
    state.loopPolicy = std::move(loop);
    return state;
}

void runPlayback(benchmark::State &benchState, const RuntimeLoopPolicy &loop)
{
    const PlaybackRuntimeState initial = loadedState(loop);
    const RuntimeDuration end = kSentenceLength * kSentences;
    PlaybackRuntimeState state = initial;
    RuntimeDuration position{};
    qint64 clockMs = 0;
    std::vector<double> micros;
    micros.reserve(1 << 20);

    for (auto _ : benchState) {
        clockMs += 200;
        const PlaybackRuntimeEvent event = PlaybackRuntimePositionChanged{position, clockMs};
        const auto started = std::chrono::steady_clock::now();
        PlaybackRuntimeDecision decision = reducePlaybackRuntime(state, event);
        const auto elapsed = std::chrono::steady_clock::now() - started;
        micros.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
        benchmark::DoNotOptimize(decision);

        state = std::move(decision.state);
        position += kTick;
        for (const PlaybackRuntimeCommand &command : decision.commands) {
            if (const auto *seek = std::get_if<PlaybackRuntimeSeekCommand>(&command))
                position = seek->position;
        }
        if (position >= end) {
            state = initial;
            position = {};
        }
    }

    std::sort(micros.begin(), micros.end());
    const auto at = [&](double fraction) {
        return micros[size_t(fraction * double(micros.size() - 1))];
    };
    const double median = at(0.5);
    const double p99 = at(0.99);
    benchState.counters["median_us"] = median;
    benchState.counters["p99_us"] = p99;
    if (median >= 20.0 || p99 >= 50.0)
        benchState.SkipWithError("reducer call slower than 20 us median / 50 us p99");
}

void BM_ReducerSingleSentenceLoop(benchmark::State &state)
{
    RuntimeSingleSentenceLoop loop;
    loop.targetCount = 2;
    loop.sentenceIndex = 0;
    runPlayback(state, loop);
}

void BM_ReducerNoLoop(benchmark::State &state)
{
    runPlayback(state, RuntimeNoneLoop{});
}

} // namespace

BENCHMARK(BM_ReducerSingleSentenceLoop)->Iterations(200'000);
BENCHMARK(BM_ReducerNoLoop)->Iterations(200'000);
BENCHMARK_MAIN();
