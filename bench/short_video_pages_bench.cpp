// Reading 5 MB short-video pages on the device: the TikTok page parser and the Xiaohongshu note
// extraction (initial state, note, ranked candidates) each stay under 50 ms (the time per
// iteration), with the embedded data at the end of the page.

#include "shared/services/tiktok_import_service.h"
#include "shared/services/xiaohongshu_note_extract.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmo;

constexpr qsizetype kPageBytes = 5 * 1024 * 1024;

QString filledPage(const QString &tail)
{
    QString page = QStringLiteral("<html><head>");
    const QString filler = QStringLiteral(
        "<script>window.__stats = {\"a\": 1, \"b\": [1, 2, 3], \"c\": \"some text here\"};</script>"
        "<div class=\"feed-item\"><span>推荐 视频 For You</span></div>\n");
    while (page.size() * 2 < kPageBytes)
        page += filler;
    return page + tail;
}

QString tikTokPage()
{
    const json::Object item{
        {"id", "7301234567890"},
        {"desc", "a dance"},
        {"video", json::Object{{"playAddr", "https:\\u002F\\u002Fv16.example\\u002Fplay.mp4"},
                               {"duration", 15}}}};
    const json::Object state{{"ItemModule", json::Object{{"7301234567890", item}}}};
    return filledPage(QStringLiteral("</head><body><script id=\"SIGI_STATE\" "
                                     "type=\"application/json\">") +
                      QString::fromUtf8(json::toText(state)) +
                      QStringLiteral("</script></body></html>"));
}

QString xiaohongshuPage()
{
    QString streams;
    for (int i = 0; i < 4; ++i)
        streams += QStringLiteral("{\"masterUrl\":\"https://sns-video.xhscdn.com/v/%1.mp4\","
                                  "\"backupUrls\":[\"https://sns-bak.xhscdn.com/v/%1.mp4\"],"
                                  "\"width\":720,\"height\":1280,\"videoCodec\":\"h264\"},")
                       .arg(i);
    streams.chop(1);
    return filledPage(
        QStringLiteral(
            "</head><body><script>window.__INITIAL_STATE__ = {\"note\":{\"noteDetailMap\":"
            "{\"66aa01\":{\"note\":{\"type\":\"video\",\"title\":\"clip\",\"video\":{"
            "\"media\":{\"stream\":{\"h264\":[") +
        streams + QStringLiteral("]}}}}}}},\"user\":undefined}</script></body></html>"));
}

void BM_TikTokParseFiveMegabytePage(benchmark::State &state)
{
    const QString page = tikTokPage();
    const QString url = QStringLiteral("https://www.tiktok.com/@a/video/7301234567890");
    for (auto _ : state) {
        LinkImportResponse response = TikTokImportService::parseHtml(page, url);
        benchmark::DoNotOptimize(response);
    }
    state.counters["page_bytes"] = double(page.size() * 2);
}
BENCHMARK(BM_TikTokParseFiveMegabytePage)->Unit(benchmark::kMillisecond);

void BM_XiaohongshuExtractFiveMegabytePage(benchmark::State &state)
{
    const QString page = xiaohongshuPage();
    const QString noteId = QStringLiteral("66aa01");
    for (auto _ : state) {
        XiaohongshuNoteExtract extract =
            XiaohongshuNoteExtract::fromState(page, noteId, parseXiaohongshuInitialState(page));
        benchmark::DoNotOptimize(extract);
    }
    state.counters["page_bytes"] = double(page.size() * 2);
}
BENCHMARK(BM_XiaohongshuExtractFiveMegabytePage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
