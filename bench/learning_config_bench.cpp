// The learning player's per-report rules: merging the hidden ranges of a long transcript
// (target: 500 blocks and 6,000 sentences under 1 ms) and a segmented-list cache hit on an
// unchanged 6,000-sentence list (target: under 1 µs).

#include "features/player/models/learning_config_state.h"
#include "features/player/services/content_block_skip.h"
#include "features/player/services/segmented_sentence_cache.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmo;

QList<Sentence> longSentenceList()
{
    QList<Sentence> sentences;
    sentences.reserve(6000);
    for (int i = 0; i < 6000; ++i) {
        Sentence s;
        s.id = i + 1;
        s.beginTime = i * 1000.0;
        s.endTime = i * 1000.0 + 900;
        sentences.append(s);
    }
    return sentences;
}

// 500 blocks over the 6,000 sentences, every other one hidden, some with empty gaps between.
QList<TranscriptContentBlock> blocks()
{
    QList<TranscriptContentBlock> list;
    for (int i = 0; i < 500; ++i) {
        TranscriptContentBlock block;
        block.id = i + 1;
        block.beginTime = i * 12000.0;
        block.endTime = i * 12000.0 + (i % 4 == 1 ? 11500 : 12000);
        block.hidden = i % 2 == 1 || i % 7 == 0;
        list.append(block);
    }
    return list;
}

void BM_MergeHiddenRanges(benchmark::State &state)
{
    const QList<Sentence> sentences = longSentenceList();
    const QList<TranscriptContentBlock> contentBlocks = blocks();
    for (auto _ : state)
        benchmark::DoNotOptimize(ContentBlockSkip::mergeHiddenRanges(contentBlocks, sentences));
}
BENCHMARK(BM_MergeHiddenRanges)->Unit(benchmark::kMicrosecond);

void BM_SegmentedSentenceCacheHit(benchmark::State &state)
{
    const QList<Sentence> sentences = longSentenceList();
    TranscriptSegment segment;
    segment.id = 4;
    segment.beginTime = 100000;
    segment.endTime = 400000;
    const LearningConfigState record =
        LearningConfigState().copyWith({.isSegmentMode = true, .currentSegment = segment});
    SegmentedSentenceCache cache;
    const auto compute = [&record](const QList<Sentence> &all) {
        return record.segmentSentences(all);
    };
    cache.get(std::nullopt, std::nullopt, compute, record.currentSegment, false, true, sentences);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.get(std::nullopt, std::nullopt, compute,
                                           record.currentSegment, false, true, sentences));
    }
}
BENCHMARK(BM_SegmentedSentenceCacheHit)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
