#include "playback_test_support.h"

#include "shared/repository/config_repository.h"
#include "shared/repository/transcript_repository.h"

#include <stdexcept>

namespace velmo::testing {
namespace {

using namespace std::chrono_literals;

const QString kCategory = QStringLiteral("VolatilePlaybackUrlResolver");

PlaybackCandidate candidateAt(const QString &url)
{
    PlaybackCandidate candidate;
    candidate.url = url;
    return candidate;
}

class VolatileResolverTest : public PlaybackFixture
{
protected:
    // Re-scrapers that answer with the addresses the test sets, counting their calls.
    VolatilePlaybackUrlResolver::Collaborators collaborators()
    {
        VolatilePlaybackUrlResolver::Collaborators out;
        for (const char *platform : {"douyin", "tiktok", "xiaohongshu", "xhs", "server-media"}) {
            out.reScrapers.insert(QString::fromLatin1(platform),
                                  [this](QString, std::optional<qint64>)
                                      -> QCoro::Task<std::optional<ReScrapeResult>> {
                                      ++scrapes;
                                      if (scrapeError)
                                          throw std::runtime_error(scrapeError->toStdString());
                                      co_return std::optional<ReScrapeResult>(scrapeAnswer);
                                  });
        }
        out.serverReScraper = [this](QString, std::optional<qint64> transcriptId)
            -> QCoro::Task<std::optional<ReScrapeResult>> {
            ++serverScrapes;
            co_return std::optional<ReScrapeResult>(serverAnswer);
        };
        out.headersProvider = [this](QString, QString) -> QCoro::Task<std::optional<StringMap>> {
            co_return std::optional<StringMap>(baseHeaders);
        };
        return out;
    }

    std::optional<VolatilePlaybackResult> resolve(VolatileResolveRequest request)
    {
        return awaitTask(resolver->resolve(std::move(request)));
    }

    VolatileResolveRequest request(const QString &platform, const std::optional<QString> &mediaUrl,
                                   const QString &key = QStringLiteral("transcript-7"))
    {
        VolatileResolveRequest out;
        out.cacheKey = key;
        out.existingTranscriptId = 7;
        out.mediaUrl = mediaUrl;
        out.platform = platform;
        out.sourceUrl = QStringLiteral(" https://share.example.com/v/1 ");
        return out;
    }

    void SetUp() override
    {
        PlaybackFixture::SetUp();
        resolver = std::make_unique<VolatilePlaybackUrlResolver>(clock, collaborators());
    }

    int scrapes = 0;
    int serverScrapes = 0;
    std::optional<QString> scrapeError;
    std::optional<ReScrapeResult> scrapeAnswer;
    std::optional<ReScrapeResult> serverAnswer;
    std::optional<StringMap> baseHeaders;
    std::unique_ptr<VolatilePlaybackUrlResolver> resolver;
};

TEST_F(VolatileResolverTest, StoredAddressPlaysAfterRedirectsWithoutTheRangeHeader)
{
    server.on("GET", "/r1", {redirectTo(at("/r2"))});
    server.on("GET", "/r2", {redirectTo(QStringLiteral("/media.mp4"), 301)});
    server.on("GET", "/media.mp4", {media(206, "video/mp4")});
    baseHeaders = StringMap{{QStringLiteral("Referer"), QStringLiteral("https://douyin.example/")},
                            {QStringLiteral("range"), QStringLiteral("bytes=9-")}};

    const std::optional<VolatilePlaybackResult> result =
        resolve(request(QStringLiteral(" Douyin "), at("/r1")));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->url, at("/media.mp4"));
    EXPECT_EQ(result->headers,
              (StringMap{{QStringLiteral("Referer"), QStringLiteral("https://douyin.example/")}}));
    EXPECT_EQ(scrapes, 0);
    ASSERT_EQ(server.requests().size(), 3);
    for (const RecordedRequest &probe : server.requests()) {
        EXPECT_EQ(probe.headerCount("Range"), 1);
        EXPECT_EQ(probe.header("Range"), QByteArray("bytes=0-1"));
        EXPECT_EQ(probe.header("Referer"), QByteArray("https://douyin.example/"));
    }

    // Served from the cache without a request.
    EXPECT_EQ(resolve(request(QStringLiteral("douyin"), at("/r1"))), result);
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(VolatileResolverTest, WhatCountsAsPlayableDependsOnServerMedia)
{
    struct Case
    {
        QByteArray contentType;
        const char *platform;
        bool playable;
    };
    const QList<Case> cases{
        {"audio/mpeg", "server-media", true},
        {"application/octet-stream; charset=binary", "server-media", true},
        {"application/x-m4a", "server-media", true},
        {"text/html", "server-media", false},
        {"audio/mpeg", "tiktok", false},
        {"application/octet-stream; charset=binary", "tiktok", false},
        {"VIDEO/MP4", "tiktok", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contentType.toStdString() + " " + c.platform);
        const QByteArray path = "/m" + QByteArray::number(++n);
        server.on("GET", path, {media(200, c.contentType)});
        const std::optional<VolatilePlaybackResult> result = resolve(request(
            QString::fromLatin1(c.platform), at(path.constData()), QString::fromLatin1(path)));
        EXPECT_EQ(result.has_value(), c.playable);
    }
}

TEST_F(VolatileResolverTest, ForbiddenAndFailingAddressesLeadToTheReScrape)
{
    server.on("GET", "/forbidden", {media(403, "video/mp4")});
    server.on("GET", "/broken", {media(503, "text/plain")});
    server.on("GET", "/fresh", {media(206, "video/mp4")});
    scrapeAnswer = ReScrapeResult{at("/fresh"), std::nullopt, {}};

    LogCapture logs;
    EXPECT_EQ(
        resolve(request(QStringLiteral("tiktok"), at("/forbidden"), QStringLiteral("a")))->url,
        at("/fresh"));
    EXPECT_TRUE(logs.linesOf(kCategory).isEmpty());

    EXPECT_EQ(
        resolve(request(QStringLiteral("tiktok"), at("/broken?sig=secret123"), QStringLiteral("b")))
            ->url,
        at("/fresh"));
    EXPECT_EQ(scrapes, 2);
    const QStringList lines = logs.linesOf(kCategory);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"[volatile-resolve] follow failed for "))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"/broken")) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(u"secret123")) << lines[0].toStdString();
}

TEST_F(VolatileResolverTest, ServerMediaProbeFailureLogsOnlyTheKind)
{
    server.on("GET", "/broken", {media(500, "text/plain")});
    LogCapture logs;
    EXPECT_EQ(resolve(request(QStringLiteral("server-media"), at("/broken"))), std::nullopt);
    EXPECT_EQ(logs.linesOf(kCategory),
              QStringList{QStringLiteral("[volatile-resolve] server media probe failed: "
                                         "BadResponseError")});
}

TEST_F(VolatileResolverTest, UnsupportedPlatformsAndNonWebCandidatesAskNothing)
{
    EXPECT_EQ(resolve(request(QStringLiteral("bilibili"), at("/a"))), std::nullopt);
    scrapeAnswer = ReScrapeResult{QStringLiteral("ftp://files.example.com/v.mp4"),
                                  std::nullopt,
                                  {candidateAt(QStringLiteral("/relative.mp4"))}};
    EXPECT_EQ(resolve(request(QStringLiteral("douyin"), QStringLiteral("file:///v.mp4"))),
              std::nullopt);
    EXPECT_EQ(scrapes, 1);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(VolatileResolverTest, RedirectLoopEndsAfterTenRedirects)
{
    server.on("GET", "/loop", {redirectTo(QStringLiteral("/loop"))});
    EXPECT_EQ(resolve(request(QStringLiteral("xhs"), at("/loop"))), std::nullopt);
    EXPECT_EQ(server.requestsTo("/loop").size(), 11);
}

TEST_F(VolatileResolverTest, CredentialsNeverFollowARedirectToAnotherOrigin)
{
    LoopbackHttpServer other;
    const QString target = other.baseUrl().toString() + QStringLiteral("/media.mp4");
    other.on("GET", "/media.mp4", {media(206, "video/mp4")});
    server.on("GET", "/start", {redirectTo(target)});
    baseHeaders = StringMap{{QStringLiteral("Cookie"), QStringLiteral("sid=1")},
                            {QStringLiteral("authorization"), QStringLiteral("Bearer t")},
                            {QStringLiteral("Referer"), QStringLiteral("https://r.example/")},
                            {QStringLiteral("User-Agent"), QStringLiteral("ua/1")}};

    const std::optional<VolatilePlaybackResult> result =
        resolve(request(QStringLiteral("douyin"), at("/start")));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->url, target);
    EXPECT_EQ(result->headers,
              (StringMap{{QStringLiteral("Referer"), QStringLiteral("https://r.example/")},
                         {QStringLiteral("User-Agent"), QStringLiteral("ua/1")}}));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("Cookie"), QByteArray("sid=1"));
    EXPECT_EQ(server.requests()[0].header("Authorization"), QByteArray("Bearer t"));
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_FALSE(other.requests()[0].header("Cookie"));
    EXPECT_FALSE(other.requests()[0].header("Authorization"));
    EXPECT_EQ(other.requests()[0].header("Referer"), QByteArray("https://r.example/"));
    EXPECT_EQ(other.requests()[0].header("User-Agent"), QByteArray("ua/1"));
}

TEST_F(VolatileResolverTest, SlowAnswerTimesOutOnTheClockAndTheProbeIsAbortedAfterItsHeaders)
{
    server.on("GET", "/slow", {ServerResponse::held(media(206, "video/mp4"))});
    server.on("GET", "/stream", {ServerResponse::stream("video/mp4", 206)});
    scrapeAnswer = ReScrapeResult{at("/stream"), std::nullopt, {}};

    LogCapture logs;
    QCoro::Task<std::optional<VolatilePlaybackResult>> task =
        resolver->resolve(request(QStringLiteral("douyin"), at("/slow")));
    ASSERT_TRUE(server.waitForRequests(1));
    advanceWhenDueIn(12000ms);
    ServerStream *stream = server.waitForStream();
    ASSERT_TRUE(stream);
    const std::optional<VolatilePlaybackResult> result = awaitTask(std::move(task));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->url, at("/stream"));
    // The body was never read: the client closed the connection, which the server notices
    // when it writes more of the body.
    EXPECT_TRUE(waitUntil([&] {
        if (stream->isOpen())
            stream->send("more of the body");
        return !stream->isOpen();
    }));
    EXPECT_TRUE(logs.linesOf(kCategory).value(0).startsWith(
        QStringLiteral("[volatile-resolve] follow failed for ")));
    server.releaseHeld();
}

TEST_F(VolatileResolverTest, CacheKeepsTheSixtyFourMostRecentlyUsedKeys)
{
    server.on("GET", "/v.mp4", {media(206, "video/mp4")});
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(
            resolve(request(QStringLiteral("douyin"), at("/v.mp4"), QStringLiteral("k%1").arg(i))));
    // Reading k0 makes it the newest; the next new key pushes k1 out.
    ASSERT_TRUE(resolve(request(QStringLiteral("douyin"), at("/v.mp4"), QStringLiteral("k0"))));
    ASSERT_TRUE(resolve(request(QStringLiteral("douyin"), at("/v.mp4"), QStringLiteral("k64"))));
    const QStringList keys = resolver->cachedKeys();
    EXPECT_EQ(keys.size(), 64);
    EXPECT_FALSE(keys.contains(QStringLiteral("k1")));
    EXPECT_EQ(keys.last(), QStringLiteral("k64"));
    EXPECT_EQ(keys.value(keys.size() - 2), QStringLiteral("k0"));
    EXPECT_EQ(server.requests().size(), 65);

    // A forced refresh asks again.
    VolatileResolveRequest again =
        request(QStringLiteral("douyin"), at("/v.mp4"), QStringLiteral("k0"));
    again.forceRefresh = true;
    ASSERT_TRUE(resolve(again));
    EXPECT_EQ(server.requests().size(), 66);
}

TEST_F(VolatileResolverTest, ServerReExtractionOnlyForDouyinAndXiaohongshuAfterFailedCandidates)
{
    server.on("GET", "/dead", {media(404, "text/html")});
    server.on("GET", "/server.mp4", {media(206, "video/mp4")});
    serverAnswer = ReScrapeResult{at("/server.mp4"), std::nullopt, {}};
    scrapeAnswer = ReScrapeResult{at("/dead"), std::nullopt, {candidateAt(at("/dead"))}};

    VolatileResolveRequest tiktok = request(QStringLiteral("tiktok"), at("/dead"));
    tiktok.allowServerFallbackWhenUnplayable = true;
    EXPECT_EQ(resolve(tiktok), std::nullopt);
    EXPECT_EQ(serverScrapes, 0);

    VolatileResolveRequest douyin = request(QStringLiteral("douyin"), at("/dead"));
    EXPECT_EQ(resolve(douyin), std::nullopt);
    EXPECT_EQ(serverScrapes, 0);
    douyin.allowServerFallbackWhenUnplayable = true;
    EXPECT_EQ(resolve(douyin)->url, at("/server.mp4"));
    EXPECT_EQ(serverScrapes, 1);

    // No address from the re-extraction: nothing, and the server is not asked.
    scrapeAnswer = ReScrapeResult{QStringLiteral(" "), std::nullopt, {}};
    VolatileResolveRequest empty = request(QStringLiteral("xhs"), at("/dead"), QStringLiteral("x"));
    empty.allowServerFallbackWhenUnplayable = true;
    EXPECT_EQ(resolve(empty), std::nullopt);
    EXPECT_EQ(serverScrapes, 1);
}

TEST_F(VolatileResolverTest, ReScrapeFailureEndsWithNothingAndHidesAddresses)
{
    scrapeError = QStringLiteral("blocked at https://api.example.com/x?sig=abc now");
    LogCapture logs;
    EXPECT_EQ(resolve(request(QStringLiteral("douyin"), std::nullopt)), std::nullopt);
    EXPECT_EQ(logs.linesOf(kCategory),
              QStringList{QStringLiteral("[volatile-resolve] re-scrape failed platform=douyin "
                                         "cacheKey=transcript-7 error=blocked at [url] now")});
}

// The default collaborators: the server's header templates and the link import's answer.
TEST_F(VolatileResolverTest, DefaultsUseTheServersTemplatesAndLinkImport)
{
    server.on("GET", "/config/link-import",
              {ServerResponse::envelope(json::Object{
                  {"importableSingleTypes", json::Array{"serverMedia"}},
                  {"douyinHeaders", json::Object{{"mediaRequestHeaders",
                                                  json::Object{{"Referer", "https://d.example/"}}},
                                                 {"pageRequestHeaders", json::Object{}}}}})});
    server.on("GET", "/old.mp4", {media(404, "text/html")});
    server.on("GET", "/v.mp4", {media(206, "video/mp4")});
    server.on("GET", "/transcript/link/import/server-media",
              {ServerResponse::envelope(json::Object{{"platform", "server-media"},
                                                     {"resourceType", "media"},
                                                     {"title", "Clip"},
                                                     {"sourceUrl", "https://share.example.com/v/1"},
                                                     {"mediaUrl", at("/v.mp4").toStdString()},
                                                     {"mediaType", "video"},
                                                     {"serverManaged", true}})});

    ConfigRepository config(*client);
    TranscriptRepository transcripts(*client);
    TemplateShortVideoMediaHeaders templates;
    VolatilePlaybackUrlResolver defaults(clock, transcripts, config, templates);

    const std::optional<VolatilePlaybackResult> douyin =
        awaitTask(defaults.resolve(request(QStringLiteral("douyin"), at("/v.mp4"))));
    ASSERT_TRUE(douyin);
    EXPECT_EQ(server.requestsTo("/v.mp4").last().header("Referer"),
              QByteArray("https://d.example/"));

    const std::optional<VolatilePlaybackResult> serverMedia = awaitTask(defaults.resolve(
        request(QStringLiteral("server-media"), at("/old.mp4"), QStringLiteral("s"))));
    ASSERT_TRUE(serverMedia);
    EXPECT_EQ(serverMedia->url, at("/v.mp4"));
    const QList<RecordedRequest> imports =
        server.requestsTo("/transcript/link/import/server-media");
    ASSERT_EQ(imports.size(), 1);
    EXPECT_TRUE(imports[0].query().contains("existingTranscriptId=7"))
        << imports[0].query().toStdString();
}

} // namespace
} // namespace velmo::testing
