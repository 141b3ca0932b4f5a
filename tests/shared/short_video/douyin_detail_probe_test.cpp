// The detail probe a page without item data leads to: retries on the fake clock, the visitor
// cookie's warm-up and registration, the fresh path's checks, and the probe's JSON form.

#include "short_video_test_support.h"

#include "core/api_client/api_exceptions.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::Started;

constexpr QByteArrayView kDetailPath = "/aweme/v1/web/aweme/detail/";
const QString kLink = QStringLiteral("https://www.douyin.com/video/42");

json::Object detailAnswer(const QString &id, const QString &play)
{
    return json::Object{
        {"status_code", 0},
        {"aweme_detail",
         json::Object{{"aweme_id", json::fromQString(id)},
                      {"desc", "from detail"},
                      {"video", json::Object{{"play_addr",
                                              json::Object{{"url_list",
                                                            json::Array{json::fromQString(play)}}}},
                                             {"duration", 8000}}}}}};
}

class DouyinDetailProbeTest : public ::testing::Test
{
protected:
    DouyinDetailProbeTest()
        : context(clock, testing::loopbackSettings(clock, server))
        , client(clientSettings())
    {
        server.on("GET", "/video/42", {ServerResponse::html(200, "<html>no item data</html>")});
    }

    WebHttpClientSettings clientSettings()
    {
        WebHttpClientSettings settings = testing::loopbackSettings(clock, server);
        settings.connectTimeout = 10s;
        settings.receiveTimeout = 10s;
        return settings;
    }

    void holdTtwid()
    {
        context.sharedCookies()->append({QStringLiteral("ttwid"), QStringLiteral("held")});
    }

    // Answers a signed address (with its own user agent and a new msToken), recording each call.
    DouyinImportService::DetailSigner signer(QString signedUrl)
    {
        return
            [this, signedUrl](QString videoId, QString userAgent,
                              std::optional<QString> msToken) -> QCoro::Task<DouyinSignedDetail> {
                signCalls.append(videoId + QLatin1Char('|') + userAgent + QLatin1Char('|') +
                                 msToken.value_or(QStringLiteral("-")));
                DouyinSignedDetail detail;
                detail.signedUrl = signedUrl;
                detail.signer = QStringLiteral("a_bogus");
                detail.userAgent = QStringLiteral("Signed/1.0");
                detail.msToken = QStringLiteral(" fresh-token ");
                co_return detail;
            };
    }
    static DouyinImportService::DetailSigner failingSigner()
    {
        return [](QString, QString, std::optional<QString>) -> QCoro::Task<DouyinSignedDetail> {
            throw PlainException(QStringLiteral("抖音签名失败"));
            co_return DouyinSignedDetail();
        };
    }

    json::Object probeOf(const DouyinPageArtifact &artifact)
    {
        EXPECT_TRUE(artifact.detailProbe.has_value());
        return artifact.detailProbe.value_or(json::Object());
    }

    FakeClock clock;
    LoopbackHttpServer server;
    DouyinImportContext context;
    WebHttpClient client;
    QStringList signCalls;
};

TEST_F(DouyinDetailProbeTest, RetriesAnEmptyAnswerAfterTheConfiguredPauses)
{
    holdTtwid();
    server.on(
        "GET", kDetailPath.toByteArray(),
        {ServerResponse::text(200, ""), ServerResponse::text(200, ""),
         ServerResponse::json(200, detailAnswer(QStringLiteral("42"),
                                                QStringLiteral("https://v.example/playwm/42")))});
    DouyinImportService service(context, &client);
    Started<LinkImportResponse> parse(service.parse(kLink, failingSigner()));
    ASSERT_TRUE(testing::waitUntil([&] { return server.requestsTo(kDetailPath).size() == 1; }));
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 800ms; }));
    clock.advance(799ms);
    EXPECT_EQ(server.requestsTo(kDetailPath).size(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(testing::waitUntil([&] { return server.requestsTo(kDetailPath).size() == 2; }));
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 2000ms; }));
    clock.advance(2000ms);
    const LinkImportResponse response = parse.result();
    EXPECT_EQ(server.requestsTo(kDetailPath).size(), 3);
    // The play address of the detail answer is the result.
    EXPECT_EQ(response.mediaUrl, QStringLiteral("https://v.example/play/42"));
    EXPECT_EQ(response.title, QStringLiteral("from detail"));
    EXPECT_EQ(response.duration, 8.0);
    EXPECT_EQ(response.videoId, QStringLiteral("42"));
    // Held ttwid: neither warm-up nor registration.
    EXPECT_TRUE(server.requestsTo("/").isEmpty());
    EXPECT_TRUE(server.requestsTo("/ttwid/union/register/").isEmpty());
    // Unsigned, with the jar's cookie and the JSON accept header.
    const RecordedRequest detail = server.requestsTo(kDetailPath).first();
    EXPECT_EQ(detail.query(), QByteArray("aweme_id=42&aid=6383&device_platform=webapp"));
    EXPECT_EQ(detail.header("cookie"), QByteArray("ttwid=held"));
    EXPECT_EQ(detail.header("accept"), QByteArray("application/json, text/plain, */*"));
}

TEST_F(DouyinDetailProbeTest, ANonTransientMissIsAnsweredAtOnce)
{
    holdTtwid();
    server.on("GET", kDetailPath.toByteArray(), {ServerResponse::text(404, "")});
    DouyinImportService service(context, &client);
    const DouyinPageArtifact artifact =
        awaitTask(service.fetchPageArtifact(kLink, failingSigner()));
    EXPECT_EQ(server.requestsTo(kDetailPath).size(), 1);
    const json::Object probe = probeOf(artifact);
    EXPECT_EQ(probe.at("statusCode").as_int64(), 404);
    EXPECT_FALSE(probe.at("hasPlayAddr").as_bool());
}

TEST_F(DouyinDetailProbeTest, OneConfiguredPauseOnly)
{
    holdTtwid();
    DouyinImportPlaybook playbook;
    playbook.retryDelayMs = {300};
    playbook.maxDetailAttempts = 3;
    context.setPlaybook(playbook);
    server.on("GET", kDetailPath.toByteArray(), {ServerResponse::text(429, "")});
    DouyinImportService service(context, &client);
    Started<DouyinPageArtifact> fetch(service.fetchPageArtifact(kLink, failingSigner()));
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 300ms; }));
    EXPECT_EQ(server.requestsTo(kDetailPath).size(), 1);
    clock.advance(300ms);
    const DouyinPageArtifact artifact = fetch.result();
    EXPECT_EQ(server.requestsTo(kDetailPath).size(), 3);
    EXPECT_EQ(probeOf(artifact).at("statusCode").as_int64(), 429);
}

TEST_F(DouyinDetailProbeTest, ACancelDuringAPauseEndsTheProbeAtOnce)
{
    holdTtwid();
    server.on("GET", kDetailPath.toByteArray(), {ServerResponse::text(200, "")});
    const CancelToken token;
    DouyinImportService service(context, &client, token);
    Started<LinkImportResponse> parse(service.parse(kLink, failingSigner()));
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 800ms; }));
    token.cancel();
    EXPECT_TRUE(parse.done());
    EXPECT_THROW(parse.result(), RequestCancelledError);
}

TEST_F(DouyinDetailProbeTest, WarmsUpAndRegistersTheVisitorCookie)
{
    server.on("GET", "/",
              {ServerResponse::html(200, "<html>home</html>")
                   .withHeader("Set-Cookie", "__ac_nonce=n1; Path=/")});
    server.on("POST", "/ttwid/union/register/",
              {ServerResponse::json(200, json::Object{{"status_code", 0}})
                   .withHeader("Set-Cookie", "ttwid=registered; Domain=.bytedance.com")});
    server.on(
        "GET", kDetailPath.toByteArray(),
        {ServerResponse::json(
            200, json::Object{{"status_code", 8},
                              {"status_msg", json::fromQString(QString(250, QLatin1Char('m')))}})});
    DouyinImportService service(context, &client);
    const DouyinPageArtifact artifact = awaitTask(service.fetchPageArtifact(
        kLink, signer(QStringLiteral(
                   "https://www.iesdouyin.com/aweme/v1/web/aweme/detail/?aweme_id=42&a_bogus=x"))));

    const RecordedRequest warmup = server.requestsTo("/").first();
    EXPECT_TRUE(warmup.header("user-agent")->contains("Windows NT 10.0"));
    EXPECT_FALSE(warmup.header("cookie").has_value());
    const RecordedRequest registration = server.requestsTo("/ttwid/union/register/").first();
    EXPECT_EQ(registration.body, json::toText(DouyinImportPlaybook::defaultTtwidRegisterBody()));
    EXPECT_EQ(registration.header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(registration.header("user-agent"),
              DouyinImportPlaybook::defaultPcWebUserAgent().toUtf8());
    EXPECT_FALSE(registration.header("cookie").has_value());
    EXPECT_FALSE(registration.header("referer").has_value());

    // Signed with the browser identity and no msToken yet; the answer's token joins the jar.
    ASSERT_EQ(signCalls.size(), 1);
    EXPECT_EQ(signCalls.first(), QStringLiteral("42|") +
                                     DouyinImportPlaybook::defaultPcWebUserAgent() +
                                     QStringLiteral("|-"));
    const RecordedRequest detail = server.requestsTo(kDetailPath).first();
    EXPECT_EQ(detail.query(), QByteArray("aweme_id=42&a_bogus=x"));
    EXPECT_EQ(detail.header("user-agent"), QByteArray("Signed/1.0"));
    EXPECT_EQ(detail.header("referer"), QByteArray("https://www.douyin.com/"));
    EXPECT_EQ(detail.header("cookie"),
              QByteArray("__ac_nonce=n1; ttwid=registered; msToken=fresh-token"));

    const json::Object probe = probeOf(artifact);
    EXPECT_EQ(probe.at("apiStatusCode").as_int64(), 8);
    EXPECT_EQ(probe.at("statusMsg").as_string().size(), 200u);
    EXPECT_EQ(probe.at("signer").as_string(), "a_bogus");
    EXPECT_EQ(probe.at("cookieNames").as_string(), "__ac_nonce,msToken,ttwid");
}

TEST_F(DouyinDetailProbeTest, ASignedAddressOnAnotherHostGetsNoCookies)
{
    holdTtwid();
    server.on("GET", "/detail", {ServerResponse::text(404, "")});
    DouyinImportService service(context, &client);
    awaitTask(service.fetchPageArtifact(
        kLink, signer(QStringLiteral("https://elsewhere.example/detail?aweme_id=42"))));
    ASSERT_FALSE(server.requestsTo("/detail").isEmpty());
    for (const RecordedRequest &request : server.requestsTo("/detail"))
        EXPECT_FALSE(request.header("cookie").has_value());
}

class DouyinFreshPathTest : public DouyinDetailProbeTest
{
protected:
    DouyinFreshPathTest()
    {
        server.on("GET", "/video/42",
                  {ServerResponse::html(200, "<html><script>__ac_signature</script></html>")});
        DouyinImportPlaybook playbook;
        playbook.acChallengeStrategy = QStringLiteral("fresh_signed_detail");
        context.setPlaybook(playbook);
        // The shared jar has a visitor cookie; the fresh path does not use it.
        holdTtwid();
    }
    void registrationGives(bool ttwid)
    {
        ServerResponse answer = ServerResponse::json(200, json::Object{{"status_code", 0}});
        if (ttwid)
            answer = std::move(answer).withHeader("Set-Cookie", "ttwid=fresh");
        server.on("POST", "/ttwid/union/register/", {answer});
    }
};

TEST_F(DouyinFreshPathTest, AProbeBeforeAnyRequestHoldsExactlyItsFiveKeys)
{
    registrationGives(false);
    DouyinImportService service(context, &client);
    const DouyinPageArtifact artifact = awaitTask(service.fetchPageArtifact(
        kLink, signer(QStringLiteral("https://www.iesdouyin.com/aweme/v1/web/aweme/detail/?x=1"))));
    const json::Object probe = probeOf(artifact);
    EXPECT_EQ(json::toText(probe),
              QByteArray(R"({"url":"https://www.douyin.com/video/42","bodyLength":0,)"
                         R"("hasAwemeDetail":false,"hasPlayAddr":false,)"
                         R"("error":"cookie_registration_failed"})"));
    EXPECT_TRUE(signCalls.isEmpty());
    EXPECT_TRUE(server.requestsTo(kDetailPath).isEmpty());
    // No warm-up in the fresh path; the registration sent no cookie of the shared jar.
    EXPECT_TRUE(server.requestsTo("/").isEmpty());
    EXPECT_FALSE(server.requestsTo("/ttwid/union/register/").first().header("cookie").has_value());
}

TEST_F(DouyinFreshPathTest, AnUntrustedSignedAddressFailsTheSigning)
{
    registrationGives(true);
    for (const QString &signedUrl :
         {QStringLiteral("https://elsewhere.example/aweme/v1/web/aweme/detail/?aweme_id=42"),
          QStringLiteral("http://www.iesdouyin.com/aweme/v1/web/aweme/detail/?aweme_id=42")}) {
        SCOPED_TRACE(signedUrl.toStdString());
        DouyinImportService service(context, &client);
        const DouyinPageArtifact artifact =
            awaitTask(service.fetchPageArtifact(kLink, signer(signedUrl)));
        const json::Object probe = probeOf(artifact);
        EXPECT_EQ(probe.at("error").as_string(), "sign_failed");
        EXPECT_EQ(probe.at("url").as_string(),
                  "https://www.iesdouyin.com/aweme/v1/web/aweme/detail/"
                  "?aweme_id=42&aid=6383&device_platform=webapp");
        EXPECT_TRUE(server.requestsTo(kDetailPath).isEmpty());
        EXPECT_TRUE(server.requestsTo("/aweme/v1/web/aweme/detail").isEmpty());
    }
}

TEST_F(DouyinFreshPathTest, AnAnswerForAnotherItemIsAMismatch)
{
    registrationGives(true);
    DouyinImportPlaybook playbook = context.playbook();
    playbook.maxDetailAttempts = 1;
    context.setPlaybook(playbook);
    server.on(
        "GET", kDetailPath.toByteArray(),
        {ServerResponse::json(
            200, detailAnswer(QStringLiteral("43"), QStringLiteral("https://v.example/play/43")))});
    DouyinImportService service(context, &client);
    const DouyinPageArtifact artifact = awaitTask(service.fetchPageArtifact(
        kLink, signer(QStringLiteral(
                   "https://www.iesdouyin.com/aweme/v1/web/aweme/detail/?aweme_id=42&s=1"))));
    const json::Object probe = probeOf(artifact);
    EXPECT_EQ(probe.at("error").as_string(), "detail_identity_mismatch");
    EXPECT_EQ(probe.at("bodyLength").as_int64(), 0);
    EXPECT_FALSE(probe.contains("playAddrUrl"));
    // The fresh jar's cookie went with the detail request, not the shared one.
    EXPECT_EQ(server.requestsTo(kDetailPath).first().header("cookie"),
              QByteArray("ttwid=fresh; msToken=fresh-token"));
    EXPECT_EQ(context.sharedCookies()->size(), 1);
}

} // namespace
} // namespace velmo
