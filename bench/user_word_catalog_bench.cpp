// The word book's catalog: 20,000 words (about 8 MB) fetched through the repository never block
// the UI thread for more than 16 ms (counter max_ui_block_ms), and the worker's share (decoding,
// the envelope and building every word) takes under 300 ms (BM_DecodeCatalogOnTheWorker).

#include "core/api_client/api_client.h"
#include "shared/repository/user_words_repository.h"
#include "support/loopback_http_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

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

void BM_FetchCatalogOffTheUiThread(benchmark::State &state)
{
    // The server answers from a thread of its own, so only the client's work is measured here.
    auto *server = new testing::LoopbackHttpServer;
    QThread serverThread;
    const QByteArray body = catalogBody();
    server->on("GET", "/user-words/catalog",
               {testing::ServerResponse::text(200, body, "application/json")});
    SystemClock clock;
    ApiClientSettings settings;
    settings.baseUrl = server->baseUrl();
    settings.clock = &clock;
    server->moveToThread(&serverThread);
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();
    ApiClient client(settings);
    const UserWordsRepository repository(client);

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
        QEventLoop loop;
        // Kept past the measurement: releasing the words is the caller's work, not decoding.
        std::optional<QList<UserWord>> words;
        auto run = [&]() -> QCoro::Task<void> {
            words.emplace(co_await repository.fetchCatalog());
            loop.quit();
        };
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        sinceTick.start();
        ticker.start();
        auto task = run();
        loop.exec();
        ticker.stop();
        if (!words || words->size() != kWords)
            state.SkipWithError("the catalog did not arrive");
        worstBlockMs = std::max(worstBlockMs, longestGap);
    }
    state.counters["max_ui_block_ms"] = worstBlockMs;
    serverThread.quit();
    serverThread.wait();
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_FetchCatalogOffTheUiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
