// Parsing a Douyin video page: a 5 MB page whose route data comes last is parsed in under 30 ms
// (the time per iteration).

#include "shared/repository/douyin_import_service.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmo;

QString fiveMegabytePage()
{
    const json::Object item{
        {"aweme_id", "7412345678901234567"},
        {"desc", "a video"},
        {"video", json::Object{{"play_addr",
                                json::Object{{"url_list",
                                              json::Array{"https:\\/\\/v.example\\/playwm\\/1"}}}},
                               {"duration", 15000}}}};
    const json::Object data{
        {"loaderData",
         json::Object{
             {"video_(id)/page",
              json::Object{{"videoInfoRes", json::Object{{"item_list", json::Array{item}}}}}}}}};
    QString page = QStringLiteral("<html><head>");
    const QString filler = QStringLiteral(
        "<script>window.__stats = {\"a\": 1, \"b\": [1, 2, 3], \"c\": \"some text here\"};</script>"
        "<div class=\"feed-item\"><span>抖音 推荐 视频</span></div>\n");
    while (page.size() * 2 < 5 * 1024 * 1024)
        page += filler;
    page += QStringLiteral("</head><body><script>window._ROUTER_DATA = ") +
            QString::fromUtf8(json::toText(data)) + QStringLiteral("</script></body></html>");
    return page;
}

void BM_ParseFiveMegabytePage(benchmark::State &state)
{
    const QString page = fiveMegabytePage();
    const StringMap media{{QStringLiteral("Accept"), QStringLiteral("*/*")}};
    const QString url = QStringLiteral("https://www.douyin.com/video/7412345678901234567");
    for (auto _ : state) {
        LinkImportResponse response =
            DouyinImportService::parseHtml(page, url, QStringLiteral("7412345678901234567"), media);
        benchmark::DoNotOptimize(response);
    }
    state.counters["page_bytes"] = double(page.size() * 2);
}
BENCHMARK(BM_ParseFiveMegabytePage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
