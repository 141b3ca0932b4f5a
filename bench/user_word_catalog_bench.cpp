// The word book's catalog: 20,000 words (about 8 MB) fetched through the repository never block
// the UI thread for more than 16 ms (counter max_ui_block_ms), sent as they are or compressed, and
// the worker's share (decoding, the envelope and building every word) takes under 300 ms
// (BM_DecodeCatalogOnTheWorker).

#include "core/api_client/api_client.h"
#include "shared/repository/user_words_repository.h"
#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>

namespace {

using namespace velmo;

constexpr int kWords = 20'000;

// One catalog element as the server sends it, its vocabulary values at the top level.
json::Object catalogWord(int i)
{
    const std::string n = std::to_string(i);
    json::Object word{
        {"id", i + 1},
        {"word", "catalogue-word-" + n},
        {"createdAt", "2026-01-05T09:00:00.000Z"},
        {"updatedAt", "2026-01-06T10:30:00.000Z"},
        {"type", i % 7 == 0 ? "phrase" : "word"},
        {"status", i % 3 == 0 ? "MASTERED" : "UNMASTERED"},
        {"language", "en"},
        {"sourceCount", i % 5 + 1},
        {"definition", "made-up entry " + n},
        {"level", "B2"},
        {"pos", "n."},
        {"phonetic", "ˈkætəlɒɡ"},
        {"americanPhonetic", "ˈkætəlɔːɡ"},
        {"britishPhonetic", "ˈkætəlɒɡ"},
        {"frq", i % 900},
        {"tags", json::Array{"cet4", "ielts"}},
    };
    // Every other word with the place it was saved.
    if (i % 2 == 0) {
        word["transcripts"] = json::Array{
            json::Object{{"id", i * 3 + 1},
                         {"bookKey", "book-" + std::to_string(i % 40)},
                         {"chapterHref", "chapter-" + std::to_string(i % 12) + ".xhtml"},
                         {"blockKey", "p" + n},
                         {"blockIndex", i % 200},
                         {"blockText", "The word " + n + " in a sentence."}}};
    }
    return word;
}

QByteArray catalogBody()
{
    json::Array words;
    words.reserve(kWords);
    for (int i = 0; i < kWords; ++i)
        words.emplace_back(catalogWord(i));
    return json::toText(json::Object{{"success", true}, {"data", std::move(words)}});
}

void BM_DecodeCatalogOnTheWorker(benchmark::State &state)
{
    const QByteArray body = catalogBody();
    for (auto _ : state) {
        std::optional<ApiResult<QList<UserWord>>> result =
            api_client_detail::decodeOnWorker<QList<UserWord>>(body, &parseUserWordCatalogList,
                                                               false);
        if (!result || !result->isSuccess() || result->data().size() != kWords) {
            const std::string why = result && !result->isSuccess()
                                        ? result->failure().message.toStdString()
                                        : std::string("too few words");
            state.SkipWithError(("the catalog did not decode: " + why).c_str());
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["body_mb"] = body.size() / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_DecodeCatalogOnTheWorker)->Unit(benchmark::kMillisecond)->Iterations(5);

// Fetches the catalog through the repository, sent as it is or compressed ("deflate", which Qt
// inflates inside the client's reads).
void fetchCatalogOffTheUiThread(benchmark::State &state, bool deflated)
{
    const QByteArray body = catalogBody();
    const bench::ServerThread server([&](testing::LoopbackHttpServer &routes) {
        routes.on("GET", "/user-words/catalog",
                  {deflated ? testing::ServerResponse::text(200, qCompress(body).mid(4),
                                                            "application/json")
                                  .withHeader("Content-Encoding", "deflate")
                            : testing::ServerResponse::text(200, body, "application/json")});
    });
    SystemClock clock;
    ApiClientSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.clock = &clock;
    ApiClient client(settings);
    const UserWordsRepository repository(client);

    double worstBlockMs = 0;
    for (auto _ : state) {
        // Kept past the measurement: releasing the words is the caller's work, not decoding.
        std::optional<QList<UserWord>> words;
        const double blockMs = bench::longestUiBlockMs(
            [&]() -> QCoro::Task<void> { words.emplace(co_await repository.fetchCatalog()); });
        worstBlockMs = std::max(worstBlockMs, blockMs);
        if (!words || words->size() != kWords)
            state.SkipWithError("the catalog did not arrive");
    }
    state.counters["max_ui_block_ms"] = worstBlockMs;
    state.SetBytesProcessed(state.iterations() * body.size());
}

void BM_FetchCatalogOffTheUiThread(benchmark::State &state)
{
    fetchCatalogOffTheUiThread(state, false);
}
BENCHMARK(BM_FetchCatalogOffTheUiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FetchDeflatedCatalogOffTheUiThread(benchmark::State &state)
{
    fetchCatalogOffTheUiThread(state, true);
}
BENCHMARK(BM_FetchDeflatedCatalogOffTheUiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
