// Speed of the event-stream reading and of large answers:
// - the parser, with the UTF-8 decoding in front of it, reads at least 20 MB/s;
// - a 1 MB line that arrives in 1 KB pieces parses in under 50 ms (the work stays linear);
// - a 10 MB envelope decoded on the worker never blocks the UI thread for more than 16 ms
//   (counter max_ui_block_ms).

#include "core/api_client/api_client.h"
#include "core/api_client/sse_stream_parser.h"
#include "core/api_client/utf8_chunk_decoder.h"
#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

// A record of the catalog; outside the anonymous namespace, since the client's coroutine
// templates keep it in their frames.
namespace api_client_bench {
struct Word
{
    QString text;
    qint64 rank = 0;
    static Word fromJson(const velmo::json::Value &value)
    {
        const velmo::json::ObjectReader in(value);
        return {in.required<QString>("text"), in.required<qint64>("rank")};
    }
};
} // namespace api_client_bench

namespace {

using namespace velmo;
using api_client_bench::Word;

QByteArray eventStream(qsizetype approximateBytes)
{
    QByteArray stream;
    int index = 0;
    while (stream.size() < approximateBytes) {
        stream += "data: {\"type\":\"text-delta\",\"id\":\"t1\",\"delta\":\"第" +
                  QByteArray::number(index++) +
                  "段 of a streamed explanation, with words and 標點。\"}\n\n";
    }
    stream += "data: [DONE]\n";
    return stream;
}

qsizetype parseInPieces(const QByteArray &bytes, qsizetype pieceSize)
{
    Utf8ChunkDecoder decoder;
    SseStreamParser parser;
    qsizetype messages = 0;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        for (const Utf8Segment &segment : decoder.decodeSegments(
                 QByteArrayView(bytes).sliced(at, std::min(pieceSize, bytes.size() - at))))
            messages += parser.processChunk(segment.text).size();
    }
    return messages;
}

void BM_SseParserThroughput(benchmark::State &state)
{
    const QByteArray stream = eventStream(8 * 1024 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseInPieces(stream, 4096));
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_SseParserThroughput)->Unit(benchmark::kMillisecond);

void BM_SseParserOneMegabyteLineInKilobytePieces(benchmark::State &state)
{
    QByteArray line = "data: {\"type\":\"text-delta\",\"delta\":\"";
    line += QByteArray(1024 * 1024, 'x');
    line += "\"}\n";
    for (auto _ : state) {
        if (parseInPieces(line, 1024) != 1)
            state.SkipWithError("the line gave no message");
    }
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_SseParserOneMegabyteLineInKilobytePieces)->Unit(benchmark::kMillisecond);

void BM_DecodeTenMegabyteEnvelopeOffTheUiThread(benchmark::State &state)
{
    json::Array words;
    qsizetype size = 0;
    for (int i = 0; size < 10 * 1024 * 1024; ++i) {
        words.push_back(
            json::Object{{"text", "word-" + std::to_string(i) + "-with-some-length"}, {"rank", i}});
        size += 48;
    }
    const QByteArray body = json::toText(json::Object{{"success", true}, {"data", words}});
    const bench::ServerThread server([&](testing::LoopbackHttpServer &routes) {
        routes.on("GET", "/catalog",
                  {testing::ServerResponse::text(200, body, "application/json")});
    });
    SystemClock clock;
    ApiClientSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.clock = &clock;
    ApiClient client(settings);
    const ApiParse<QList<Word>> parse = [](const json::Value &data) {
        return json::FromJson<QList<Word>>::read(data, "data");
    };

    double worstBlockMs = 0;
    for (auto _ : state) {
        // Kept past the measurement: releasing the records is the caller's work, not decoding.
        std::optional<ApiResult<QList<Word>>> result;
        const double blockMs = bench::longestUiBlockMs([&]() -> QCoro::Task<void> {
            result.emplace(co_await client.getDecodedInIsolate<QList<Word>>(
                QStringLiteral("/catalog"), parse));
        });
        worstBlockMs = std::max(worstBlockMs, blockMs);
        if (!result || !result->isSuccess() || result->data().isEmpty())
            state.SkipWithError("the catalog did not decode");
    }
    state.counters["max_ui_block_ms"] = worstBlockMs;
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_DecodeTenMegabyteEnvelopeOffTheUiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
