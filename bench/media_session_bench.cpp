// The media session's sentence merge: a 600-sentence window (half of it already loaded) merged
// into 10,000 loaded sentences (target: under 5 ms).

#include "features/player/cubit/ruvuziz_uviruv_content.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmo;

QList<Sentence> sentenceRange(int first, int count)
{
    QList<Sentence> sentences;
    sentences.reserve(count);
    for (int i = first; i < first + count; ++i) {
        Sentence s;
        s.id = i + 1;
        s.beginTime = i * 1000.0;
        s.endTime = i * 1000.0 + 900;
        s.text = QStringLiteral("sentence %1").arg(i);
        sentences.append(s);
    }
    return sentences;
}

void BM_MergeWindowIntoLoadedSentences(benchmark::State &state)
{
    const QList<Sentence> loaded = sentenceRange(0, 10000);
    const QList<Sentence> window = sentenceRange(9700, 600);
    for (auto _ : state) {
        QList<Sentence> merged = mergeSentences(loaded, window);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_MergeWindowIntoLoadedSentences)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
