#include "core/services/youtube_rejecting_http_client.h"
#include "core/services/youtube_request_diagnostics.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::LoopbackHttpServer;
using testing::ServerResponse;

template<typename E>
json::Object detailsOf(E error, std::optional<QString> kind = {})
{
    return youtubeRequestFailureDetails(std::make_exception_ptr(std::move(error)), kind);
}

TEST(YoutubeRequestDiagnosticsTest, ClassifiesAddresses)
{
    const std::pair<const char *, bool> verification[] = {
        {"https://www.google.com/sorry", true},
        {"https://www.google.com/sorry/index?continue=x", true},
        {"https://google.com/sorryx", false},
        {"https://www.youtube.com/sorry/index", false},
        {"https://notgoogle.com/sorry", false},
    };
    for (const auto &[address, expected] : verification)
        EXPECT_EQ(isYoutubeVerificationRequest(QUrl(QLatin1String(address))), expected) << address;

    const std::pair<const char *, std::optional<QString>> kinds[] = {
        {"https://www.youtube.com/watch?v=x", QStringLiteral("watch_page")},
        {"https://m.youtube.com/youtubei/v1/player", QStringLiteral("player")},
        {"https://youtubei.googleapis.com/youtubei/v1/player", QStringLiteral("player")},
        {"https://other.googleapis.com/youtubei/v1/player", std::nullopt},
        {"https://rr1---sn-x.googlevideo.com/videoplayback?id=1", QStringLiteral("media_stream")},
        {"https://www.youtube.com/feed", std::nullopt},
    };
    for (const auto &[address, expected] : kinds)
        EXPECT_EQ(youtubeRequestKind(QUrl(QLatin1String(address))), expected) << address;
}

TEST(YoutubeRequestDiagnosticsTest, ReadsFailures)
{
    const json::Object limited =
        detailsOf(YoutubeRequestLimitException(429, QStringLiteral("player"), false));
    EXPECT_EQ(limited, (json::Object{{"http_status", 429},
                                     {"request_kind", "player"},
                                     {"block_reason", "rate_limited"}}));
    EXPECT_EQ(QString::fromUtf8(YoutubeRequestLimitException(429, {}, false).what()),
              QStringLiteral("YouTube request rejected: HTTP 429"));
    EXPECT_EQ(detailsOf(YoutubeRequestLimitException(200, {}, true), QStringLiteral("player")),
              (json::Object{{"http_status", 200},
                            {"request_kind", "player"},
                            {"block_reason", "verification"}}));

    const json::Object fromMessage = detailsOf(YoutubeExplodeException(QStringLiteral(
        "Failed.\nRequest: GET https://www.youtube.com/watch?v=abc\nResponse: (429)\n")));
    EXPECT_EQ(fromMessage, (json::Object{{"http_status", 429},
                                         {"request_kind", "watch_page"},
                                         {"block_reason", "rate_limited"}}));

    // The fatal failure's own status; an unknown address takes the given kind.
    EXPECT_EQ(detailsOf(FatalFailureException(QStringLiteral("Request: GET https://x.test/a"), 403),
                        QStringLiteral("media_stream")),
              (json::Object{{"http_status", 403}, {"request_kind", "media_stream"}}));
    // Statuses outside 100 to 599 are left out; without a status the given kind is not used.
    EXPECT_EQ(detailsOf(FatalFailureException(QStringLiteral("x"), 99)), json::Object());
    EXPECT_EQ(detailsOf(FatalFailureException(QStringLiteral("x"), 600)), json::Object());
    EXPECT_EQ(
        detailsOf(YoutubeExplodeException(QStringLiteral("Sign in to confirm you're not a bot")),
                  QStringLiteral("player")),
        (json::Object{{"block_reason", "verification"}}));

    TransportError transport;
    transport.kind = TransportErrorKind::badResponse;
    transport.url = QUrl(QStringLiteral("https://r1.googlevideo.com/videoplayback"));
    transport.statusCode = 403;
    EXPECT_EQ(detailsOf(HttpException(transport)),
              (json::Object{{"http_status", 403}, {"request_kind", "media_stream"}}));
    EXPECT_EQ(detailsOf(std::runtime_error("other"), QStringLiteral("player")), json::Object());
}

class RejectingClientTest : public ::testing::Test
{
protected:
    YoutubeRejectingHttpClient makeClient(YoutubeRequestHosts hosts = {})
    {
        WebHttpClientSettings settings;
        settings.clock = &clock;
        return YoutubeRejectingHttpClient(std::make_unique<WebHttpClient>(std::move(settings)),
                                          std::move(hosts));
    }
    QUrl at(const char *path) const { return server.baseUrl().resolved(QUrl(QLatin1String(path))); }

    LoopbackHttpServer server;
    testing::FakeClock clock;
};

TEST_F(RejectingClientTest, RateLimitClosesTheClient)
{
    server.on("GET", "/watch", {ServerResponse::text(429, "slow down")});
    server.on("GET", "/ok", {ServerResponse::text(403, "forbidden")});
    auto client = makeClient();
    EXPECT_EQ(awaitTask(client.send(WebRequest(at("/ok")))).statusCode, 403);
    EXPECT_THROW(awaitTask(client.send(WebRequest(at("/watch")))), YoutubeClientClosedException);
    ASSERT_TRUE(client.rejection());
    EXPECT_EQ(client.rejection()->statusCode(), 429);
    EXPECT_FALSE(client.rejection()->isVerification());
    const qsizetype before = server.requests().size();
    EXPECT_THROW(awaitTask(client.send(WebRequest(at("/ok")))), YoutubeClientClosedException);
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(RejectingClientTest, RedirectToVerificationClosesTheClient)
{
    server.on("GET", "/watch", {ServerResponse::empty(302).withHeader("Location", "/sorry/index")});
    server.on("GET", "/sorry/index", {ServerResponse::html(200, "<p>not a robot?</p>")});
    YoutubeRequestHosts hosts;
    hosts.botCheckDomain = QStringLiteral("127.0.0.1");
    auto client = makeClient(hosts);
    EXPECT_THROW(awaitTask(client.send(WebRequest(at("/watch?v=x")))),
                 YoutubeClientClosedException);
    ASSERT_TRUE(client.rejection());
    EXPECT_TRUE(client.rejection()->isVerification());
    EXPECT_EQ(client.rejection()->statusCode(), 200);
    EXPECT_TRUE(client.isClosed());
}

} // namespace
} // namespace velmo
