// Decoding a large transcript into records, beside the bare parse of the same bytes, and
// comparing two such transcripts that differ in one sentence.

#include "transcript_generator.h"

#include "core/json/json.h"
#include "shared/models/transcript/transcript.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using velmo::Sentence;
using velmo::Transcript;

// About 30,000 words, as a long podcast episode.
const velmo::testing::TranscriptShape kLongEpisode{30000, 7};

const QByteArray &longEpisodeText()
{
    static const QByteArray text = velmo::testing::generateTranscriptText(kLongEpisode);
    return text;
}

void setBytes(benchmark::State &state)
{
    state.SetBytesProcessed(state.iterations() * longEpisodeText().size());
    state.counters["megabytes"] = double(longEpisodeText().size()) / (1024.0 * 1024.0);
}

// The JSON parse alone, the floor under any decoding.
void BM_ParseLongTranscript(benchmark::State &state)
{
    const QByteArray &text = longEpisodeText();
    for (auto _ : state)
        benchmark::DoNotOptimize(velmo::json::parse(text));
    setBytes(state);
}
BENCHMARK(BM_ParseLongTranscript)->Unit(benchmark::kMillisecond);

// Reals at full precision, as mask geometry, positions and snapshots hold them: 200,000 doubles
// of 16 and 17 significant digits, the case where a correctly rounded read costs the most.
const QByteArray &manyRealsText()
{
    static const QByteArray text = [] {
        std::mt19937_64 random(17);
        std::uniform_real_distribution<double> spread(0.0, 100000.0);
        velmo::json::Array reals;
        reals.reserve(200000);
        for (int i = 0; i < 200000; ++i)
            reals.push_back(spread(random));
        return velmo::json::toText(velmo::json::Value(std::move(reals)));
    }();
    return text;
}

void BM_ParseManyReals(benchmark::State &state)
{
    const QByteArray &text = manyRealsText();
    for (auto _ : state)
        benchmark::DoNotOptimize(velmo::json::parse(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseManyReals)->Unit(benchmark::kMillisecond);

// Bytes to records: the parse and the records' readers.
void BM_DecodeLongTranscript(benchmark::State &state)
{
    const QByteArray &text = longEpisodeText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Transcript::fromJson(velmo::json::parse(text)));
    setBytes(state);
}
BENCHMARK(BM_DecodeLongTranscript)->Unit(benchmark::kMillisecond);

Transcript withOneSentenceChanged(Transcript transcript)
{
    QList<Sentence> sentences = *transcript.subtitle->sentences;
    Sentence &middle = sentences[sentences.size() / 2];
    middle.showTranslate = !middle.showTranslate;
    transcript.subtitle->sentences = sentences;
    return transcript;
}

// A state holder's new transcript against its old one: a copy with one sentence changed.
void BM_CompareCopyWithOneSentenceChanged(benchmark::State &state)
{
    const Transcript before = Transcript::fromJson(velmo::json::parse(longEpisodeText()));
    const Transcript after = withOneSentenceChanged(before);
    for (auto _ : state)
        benchmark::DoNotOptimize(before == after);
}
BENCHMARK(BM_CompareCopyWithOneSentenceChanged)->Unit(benchmark::kMicrosecond);

// Two transcripts decoded separately, so that no text or list is shared, one sentence apart.
void BM_CompareSeparateDecodesOneSentenceApart(benchmark::State &state)
{
    const Transcript before = Transcript::fromJson(velmo::json::parse(longEpisodeText()));
    velmo::json::Value changed = velmo::json::parse(longEpisodeText());
    auto &sentences = changed.at("subtitle").at("sentences").as_array();
    auto &last = sentences.at(sentences.size() - 1).as_object();
    last["showSubtitle"] = !last["showSubtitle"].as_bool();
    const Transcript after = Transcript::fromJson(changed);
    for (auto _ : state)
        benchmark::DoNotOptimize(before == after);
}
BENCHMARK(BM_CompareSeparateDecodesOneSentenceApart)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
