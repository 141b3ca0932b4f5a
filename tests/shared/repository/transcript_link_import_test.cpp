// The link import against the loopback server and a recording short-video extraction: which
// requests and which extraction calls each kind of link leads to, and the Douyin signing and
// page parsing the device asks of the server.

#include "repository_test_support.h"
#include "shared/repository/helper_repository.h"
#include "shared/repository/transcript_repository.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::ServerResponse;

const QString kLink = QStringLiteral("https://v.example/s/abc");

LinkImportResponse media(const QString &url)
{
    LinkImportResponse response;
    response.platform = QStringLiteral("douyin");
    response.mediaUrl = url;
    return response;
}

json::Object mediaJson(const QString &url)
{
    return json::Object{{"platform", "douyin"},
                        {"sourceUrl", json::fromQString(kLink)},
                        {"mediaUrl", json::fromQString(url)},
                        {"title", "t"},
                        {"mediaType", "video"}};
}

QString mapText(const StringMap &map)
{
    QStringList entries;
    for (const auto &[key, value] : map)
        entries.append(key + QLatin1Char('=') + value);
    return entries.join(QLatin1Char(','));
}

// Records every call in one list, in order, and runs the runner's rules in their least form.
class RecordingExtraction final : public ShortVideoExtraction
{
public:
    class Client final : public ShortVideoHttpClient
    {
    public:
        explicit Client(QStringList *calls)
            : m_calls(calls)
        {}
        void close(bool force) override
        {
            m_calls->append(force ? QStringLiteral("close force") : QStringLiteral("close"));
        }

    private:
        QStringList *m_calls;
    };

    QStringList calls;
    // What every device-side parse gives or throws.
    std::function<LinkImportResponse()> device = [] {
        return media(QStringLiteral("https://cdn.example/device.mp4"));
    };
    // The time left that run() hands the server attempt.
    std::chrono::microseconds timeLeft = 26s;
    std::optional<DouyinDetailSigner> signer;
    std::optional<DouyinArtifactParser> artifactParser;

    QCoro::Task<LinkImportResponse> run(QString mode, DeviceAttempt deviceAttempt,
                                        NoFallbackTest noFallback,
                                        ServerAttempt serverAttempt) override
    {
        calls.append(QStringLiteral("run ") + mode);
        if (mode == QStringLiteral("disabled"))
            throw PlainException(QStringLiteral("该平台链接导入已暂停"));
        if (mode != QStringLiteral("server-first")) {
            std::exception_ptr error;
            try {
                co_return co_await deviceAttempt(CancelToken());
            } catch (...) {
                error = std::current_exception();
            }
            if (noFallback(error))
                std::rethrow_exception(error);
        }
        calls.append(QStringLiteral("server"));
        co_return co_await serverAttempt(CancelToken(), timeLeft);
    }

    QCoro::Task<LinkImportResponse> runDeviceOnly(CancelToken token,
                                                  DeviceAttempt deviceAttempt) override
    {
        calls.append(QStringLiteral("device only"));
        co_return co_await deviceAttempt(std::move(token));
    }

    std::unique_ptr<ShortVideoHttpClient> makeHttpClient(CancelToken) override
    {
        calls.append(QStringLiteral("client"));
        return std::make_unique<Client>(&calls);
    }

    void configureTikTokHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) override
    {
        calls.append(QStringLiteral("tiktok templates ") + mapText(mediaHeaders) +
                     QLatin1Char(' ') + mapText(pageHeaders));
    }
    QCoro::Task<LinkImportResponse> parseTikTok(QString) override
    {
        calls.append(QStringLiteral("parse tiktok"));
        co_return device();
    }
    void cacheTikTokMediaHeaders(const LinkImportResponse &response) override
    {
        calls.append(QStringLiteral("cache tiktok ") + response.mediaUrl);
    }

    void configureDouyinHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) override
    {
        calls.append(QStringLiteral("douyin templates ") + mapText(mediaHeaders) +
                     QLatin1Char(' ') + mapText(pageHeaders));
    }
    void setDouyinPlaybook(DouyinImportPlaybook playbook) override
    {
        calls.append(QStringLiteral("playbook ") + playbook.warmupUrl);
    }
    QCoro::Task<LinkImportResponse> parseDouyin(ShortVideoHttpClient *client,
                                                std::optional<CancelToken> token, QString,
                                                DouyinDetailSigner detailSigner,
                                                std::optional<DouyinArtifactParser> parser) override
    {
        calls.append(QStringLiteral("parse douyin client=%1 token=%2 parser=%3")
                         .arg(yesNo(client != nullptr), yesNo(token.has_value()),
                              yesNo(parser.has_value())));
        signer = std::move(detailSigner);
        artifactParser = std::move(parser);
        co_return device();
    }

    void configureXiaohongshuHeaderTemplates(StringMap mediaHeaders, StringMap mobilePageHeaders,
                                             StringMap pcPageHeaders) override
    {
        calls.append(QStringLiteral("xiaohongshu templates ") + mapText(mediaHeaders) +
                     QLatin1Char(' ') + mapText(mobilePageHeaders) + QLatin1Char(' ') +
                     mapText(pcPageHeaders));
    }
    QCoro::Task<LinkImportResponse> parseXiaohongshu(ShortVideoHttpClient *client, QString) override
    {
        calls.append(QStringLiteral("parse xiaohongshu client=") + yesNo(client != nullptr));
        co_return device();
    }

private:
    static QString yesNo(bool value)
    {
        return value ? QStringLiteral("yes") : QStringLiteral("no");
    }
};

// The method, path and decoded query items of a request: "GET /a url=x timeoutMs=1".
QString requestText(const RecordedRequest &request)
{
    QStringList parts{QString::fromUtf8(request.method), QString::fromUtf8(request.path())};
    const QUrlQuery query(QString::fromUtf8(request.query()));
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        parts.append(key + QLatin1Char('=') + value);
    return parts.join(QLatin1Char(' '));
}

// How a call ended: "media <url>", "nothing", "message <text>" or the exception's kind.
template<typename Call>
QString outcomeOf(Call &&call)
{
    try {
        const std::optional<LinkImportResponse> response = call();
        return response ? QStringLiteral("media ") + response->mediaUrl : QStringLiteral("nothing");
    } catch (const PlainException &error) {
        return QStringLiteral("message ") + error.message();
    } catch (const ServerMediaImportPausedException &) {
        return QStringLiteral("paused");
    } catch (const ShortVideoItemUnavailableException &) {
        return QStringLiteral("unavailable");
    } catch (const DouyinRemoteParseFallbackException &error) {
        return QStringLiteral("fallback ") + error.message();
    } catch (const RequestCancelledError &) {
        return QStringLiteral("cancelled");
    } catch (const std::exception &error) {
        return QStringLiteral("error ") + QString::fromUtf8(error.what());
    }
}

LinkImportConfig allowing(const QStringList &types, std::optional<StringMap> execution)
{
    LinkImportConfig config;
    config.importableSingleTypes = types;
    config.shortVideoExecution = std::move(execution);
    return config;
}

const QString kPaused = QStringLiteral("message 该平台链接导入已暂停");
const QString kDeviceMedia = QStringLiteral("media https://cdn.example/device.mp4");
const QString kServerMedia = QStringLiteral("media https://cdn.example/server.mp4");
const QString kBuiltInPlaybook =
    QStringLiteral("playbook ") + DouyinImportPlaybook::builtIn().warmupUrl;

class TranscriptLinkImportTest : public testing::RepositoryFixture
{
protected:
    struct Route
    {
        QByteArray method;
        QByteArray path;
        ServerResponse answer;
    };

    struct Case
    {
        const char *name;
        LinkImportOptions options;
        QList<Route> routes;
        std::function<void(RecordingExtraction &)> setUp;
        QStringList requests;
        QStringList calls;
        QString outcome;
    };

    void expectCases(const QList<Case> &cases)
    {
        for (const Case &entry : cases) {
            SCOPED_TRACE(entry.name);
            testing::LoopbackHttpServer rowServer;
            ApiClientSettings rowSettings = settings();
            rowSettings.baseUrl = rowServer.baseUrl();
            ApiClient rowClient(std::move(rowSettings));
            for (const Route &route : entry.routes)
                rowServer.on(route.method, route.path, {route.answer});
            RecordingExtraction extraction;
            if (entry.setUp)
                entry.setUp(extraction);
            const TranscriptRepository repository(rowClient, nullptr, &extraction);
            EXPECT_EQ(
                outcomeOf([&] { return awaitTask(repository.linkImport(kLink, entry.options)); }),
                entry.outcome);
            QStringList sent;
            for (const RecordedRequest &request : rowServer.requests())
                sent.append(requestText(request));
            EXPECT_EQ(sent, entry.requests);
            EXPECT_EQ(extraction.calls, entry.calls);
        }
    }
};

LinkImportOptions on(LinkImportType platform, std::optional<LinkImportConfig> config = std::nullopt)
{
    LinkImportOptions options;
    options.platform = platform;
    options.linkImportConfig = std::move(config);
    return options;
}

LinkImportOptions reimport(LinkImportOptions options, std::optional<qint64> existingId = 9)
{
    options.forExistingContent = true;
    options.existingTranscriptId = existingId;
    return options;
}

TEST_F(TranscriptLinkImportTest, ServerImportsSendTheirQueriesAndMapFailures)
{
    const QString mediaPath =
        QStringLiteral("GET /transcript/link/import/server-media url=") + kLink;
    const QString generalPath = QStringLiteral("GET /transcript/link/import url=") + kLink +
                                QStringLiteral(" preferTranscriptionAudio=true");
    json::Object managed = mediaJson(QStringLiteral("https://cdn.example/server.mp4"));
    managed["resourceType"] = "media";
    managed["serverManaged"] = true;
    json::Object unmanaged = managed;
    unmanaged["serverManaged"] = false;
    LinkImportOptions newImportWithId = reimport(on(LinkImportType::youtube));
    newImportWithId.forNewImport = true;
    expectCases({
        {"server media",
         reimport(on(LinkImportType::serverMedia)),
         {{"GET", "/transcript/link/import/server-media", ServerResponse::envelope(managed)}},
         {},
         {mediaPath + QStringLiteral(" existingTranscriptId=9")},
         {},
         kServerMedia},
        {"server media paused",
         on(LinkImportType::serverMedia),
         {{"GET", "/transcript/link/import/server-media",
           ServerResponse::json(200, json::Object{{"success", false},
                                                  {"code", "SERVER_MEDIA_IMPORT_PAUSED"},
                                                  {"message", "paused"}})}},
         {},
         {mediaPath},
         {},
         QStringLiteral("paused")},
        {"server media not managed by the server",
         on(LinkImportType::serverMedia),
         {{"GET", "/transcript/link/import/server-media", ServerResponse::envelope(unmanaged)}},
         {},
         {mediaPath},
         {},
         QStringLiteral("message 未知错误: Unsupported server media response")},
        {"server media rejected",
         on(LinkImportType::serverMedia),
         {{"GET", "/transcript/link/import/server-media", testing::rejection("gone")}},
         {},
         {mediaPath},
         {},
         QStringLiteral("message gone")},
        {"server media without data",
         on(LinkImportType::serverMedia),
         {{"GET", "/transcript/link/import/server-media",
           ServerResponse::envelope(json::Value(nullptr))}},
         {},
         {mediaPath},
         {},
         QStringLiteral("message Failed to import media")},
        {"kind asked of the server",
         {},
         {{"GET", "/helper/platform", ServerResponse::envelope("bilibili")},
          {"GET", "/transcript/link/import",
           ServerResponse::envelope(mediaJson(QStringLiteral("https://cdn.example/server.mp4")))}},
         {},
         {QStringLiteral("GET /helper/platform url=") + kLink + QStringLiteral(" serverMedia=1"),
          generalPath},
         {},
         kServerMedia},
        {"general import failing with a code",
         on(LinkImportType::youtube),
         {{"GET", "/transcript/link/import",
           ServerResponse::json(
               400, json::Object{{"code", "LINK_UNSUPPORTED"}, {"message", "不支持"}})}},
         {},
         {generalPath},
         {},
         QStringLiteral("message LINK_UNSUPPORTED")},
        {"general import without data, an existing id with a new import",
         newImportWithId,
         {{"GET", "/transcript/link/import", ServerResponse::envelope(json::Value(nullptr))}},
         {},
         {generalPath},
         {},
         QStringLiteral("nothing")},
    });
}

TEST_F(TranscriptLinkImportTest, TikTokIsExtractedOnTheDeviceWhenAllowed)
{
    LinkImportConfig withHeaders = allowing({QStringLiteral("tiktok")}, std::nullopt);
    withHeaders.tiktokHeaders =
        LinkImportHeaderConfig{StringMap{{QStringLiteral("Referer"), QStringLiteral("p")}},
                               StringMap{{QStringLiteral("Range"), QStringLiteral("m")}}};
    expectCases({
        {"not allowed by the fetched configuration",
         on(LinkImportType::tiktok),
         {{"GET", "/config/link-import",
           ServerResponse::envelope(
               json::Object{{"importableSingleTypes", json::Array{"douyin"}}})}},
         {},
         {QStringLiteral("GET /config/link-import")},
         {},
         kPaused},
        {"allowed, with templates",
         on(LinkImportType::tiktok, withHeaders),
         {},
         {},
         {},
         {QStringLiteral("tiktok templates Range=m Referer=p"), QStringLiteral("parse tiktok"),
          QStringLiteral("cache tiktok https://cdn.example/device.mp4")},
         kDeviceMedia},
        {"re-import although not allowed",
         reimport(on(LinkImportType::tiktok, allowing({}, std::nullopt))),
         {},
         {},
         {},
         {QStringLiteral("parse tiktok"),
          QStringLiteral("cache tiktok https://cdn.example/device.mp4")},
         kDeviceMedia},
    });
}

TEST_F(TranscriptLinkImportTest, ShortVideosRunOnTheDeviceWithTheServerAsFallback)
{
    const StringMap deviceFirst{{QStringLiteral("douyin"), QStringLiteral("device-first")}};
    const StringMap disabled{{QStringLiteral("douyin"), QStringLiteral("disabled")}};
    const StringMap serverFirst{{QStringLiteral("xiaohongshu"), QStringLiteral("server-first")}};
    const QStringList douyin{QStringLiteral("douyin")};
    const QStringList xiaohongshu{QStringLiteral("xiaohongshu")};
    const QString shortVideo =
        QStringLiteral("GET /transcript/link/import/short-video url=") + kLink;
    const auto failing = [](QString message) {
        return [message](RecordingExtraction &extraction) {
            extraction.device = [message]() -> LinkImportResponse {
                throw PlainException(message);
            };
        };
    };
    const auto serverAnswer =
        ServerResponse::envelope(mediaJson(QStringLiteral("https://cdn.example/server.mp4")));
    LinkImportConfig douyinHeaders = allowing(douyin, deviceFirst);
    douyinHeaders.douyinHeaders = LinkImportHeaderConfig{
        StringMap(), StringMap{{QStringLiteral("Cookie"), QStringLiteral("c")}}};
    LinkImportConfig xiaohongshuHeaders = allowing(xiaohongshu, serverFirst);
    xiaohongshuHeaders.xiaohongshuHeaders = XiaohongshuLinkImportHeaderConfig{
        StringMap{{QStringLiteral("pc"), QStringLiteral("1")}},
        StringMap{{QStringLiteral("mobile"), QStringLiteral("2")}},
        StringMap{{QStringLiteral("media"), QStringLiteral("3")}}};
    LinkImportOptions newImportWithId =
        reimport(on(LinkImportType::xiaohongshu, xiaohongshuHeaders));
    newImportWithId.forNewImport = true;
    expectCases({
        {"configuration request fails",
         on(LinkImportType::douyin),
         {{"GET", "/config/link-import", testing::rejection()}},
         {},
         {QStringLiteral("GET /config/link-import")},
         {kBuiltInPlaybook, QStringLiteral("parse douyin client=no token=no parser=yes")},
         kDeviceMedia},
        {"device attempt succeeds, its client closed",
         on(LinkImportType::douyin, douyinHeaders),
         {},
         {},
         {},
         {QStringLiteral("douyin templates Cookie=c "), kBuiltInPlaybook,
          QStringLiteral("run device-first"), QStringLiteral("client"),
          QStringLiteral("parse douyin client=yes token=yes parser=no"),
          QStringLiteral("close force")},
         kDeviceMedia},
        {"re-import falls back to the server with 26 s left",
         reimport(on(LinkImportType::douyin, allowing({}, deviceFirst))),
         {{"GET", "/transcript/link/import/short-video", serverAnswer}},
         failing(QStringLiteral("timeout")),
         {shortVideo + QStringLiteral(" timeoutMs=20000 existingTranscriptId=9")},
         {kBuiltInPlaybook, QStringLiteral("run device-first"), QStringLiteral("client"),
          QStringLiteral("parse douyin client=yes token=yes parser=no"),
          QStringLiteral("close force"), QStringLiteral("server")},
         kServerMedia},
        {"half a millisecond left, a server answer without media",
         on(LinkImportType::douyin, allowing(douyin, deviceFirst)),
         {{"GET", "/transcript/link/import/short-video",
           ServerResponse::envelope(mediaJson(QString()))}},
         [failing](RecordingExtraction &extraction) {
             failing(QStringLiteral("timeout"))(extraction);
             extraction.timeLeft = 500us;
         },
         {shortVideo + QStringLiteral(" timeoutMs=1")},
         {kBuiltInPlaybook, QStringLiteral("run device-first"), QStringLiteral("client"),
          QStringLiteral("parse douyin client=yes token=yes parser=no"),
          QStringLiteral("close force"), QStringLiteral("server")},
         QStringLiteral("message 视频解析失败，请重试")},
        {"image note is not retried on the server",
         on(LinkImportType::xiaohongshu, allowing(xiaohongshu, StringMap())),
         {},
         failing(QStringLiteral("暂不支持图文笔记")),
         {},
         {QStringLiteral("run device-first"), QStringLiteral("client"),
          QStringLiteral("parse xiaohongshu client=yes"), QStringLiteral("close force")},
         QStringLiteral("message 暂不支持图文笔记")},
        {"a video that is gone is not retried on the server",
         on(LinkImportType::xiaohongshu, allowing(xiaohongshu, StringMap())),
         {},
         [](RecordingExtraction &extraction) {
             extraction.device = []() -> LinkImportResponse {
                 throw ShortVideoItemUnavailableException(QStringLiteral("xiaohongshu"),
                                                          QStringLiteral("gone"));
             };
         },
         {},
         {QStringLiteral("run device-first"), QStringLiteral("client"),
          QStringLiteral("parse xiaohongshu client=yes"), QStringLiteral("close force")},
         QStringLiteral("unavailable")},
        {"a video that is gone is retried on the server for an existing transcript",
         reimport(on(LinkImportType::xiaohongshu, allowing(xiaohongshu, StringMap()))),
         {{"GET", "/transcript/link/import/short-video", serverAnswer}},
         [](RecordingExtraction &extraction) {
             extraction.device = []() -> LinkImportResponse {
                 throw ShortVideoItemUnavailableException(QStringLiteral("xiaohongshu"),
                                                          QStringLiteral("gone"));
             };
         },
         {shortVideo + QStringLiteral(" timeoutMs=20000 existingTranscriptId=9")},
         {QStringLiteral("run device-first"), QStringLiteral("client"),
          QStringLiteral("parse xiaohongshu client=yes"), QStringLiteral("close force"),
          QStringLiteral("server")},
         kServerMedia},
        {"an existing id with a new import is not sent",
         newImportWithId,
         {{"GET", "/transcript/link/import/short-video", serverAnswer}},
         {},
         {shortVideo + QStringLiteral(" timeoutMs=20000")},
         {QStringLiteral("xiaohongshu templates media=3 mobile=2 pc=1"),
          QStringLiteral("run server-first"), QStringLiteral("server")},
         kServerMedia},
        {"new import not allowed",
         on(LinkImportType::douyin, allowing({}, deviceFirst)),
         {},
         {},
         {},
         {kBuiltInPlaybook},
         kPaused},
        {"re-import in mode disabled runs the device alone",
         reimport(on(LinkImportType::douyin, allowing(douyin, disabled))),
         {},
         {},
         {},
         {kBuiltInPlaybook, QStringLiteral("device only"), QStringLiteral("client"),
          QStringLiteral("parse douyin client=yes token=yes parser=no"),
          QStringLiteral("close force")},
         kDeviceMedia},
        {"new import in mode disabled is paused",
         on(LinkImportType::douyin, allowing(douyin, disabled)),
         {},
         {},
         {},
         {kBuiltInPlaybook, QStringLiteral("run disabled")},
         kPaused},
        {"re-import not allowed and without an existing id runs the device alone",
         reimport(on(LinkImportType::douyin, allowing({}, deviceFirst)), std::nullopt),
         {},
         {},
         {},
         {kBuiltInPlaybook, QStringLiteral("device only"), QStringLiteral("client"),
          QStringLiteral("parse douyin client=yes token=yes parser=no"),
          QStringLiteral("close force")},
         kDeviceMedia},
    });
}

TEST_F(TranscriptLinkImportTest, KindOfALinkIsThePlatformTheServerNames)
{
    const HelperRepository helper(*client);
    server.on("GET", "/helper/platform",
              {ServerResponse::envelope("douyinCollection"), ServerResponse::envelope("Douyin"),
               ServerResponse::envelope(json::Value(nullptr)), testing::rejection("down")});
    EXPECT_EQ(awaitTask(helper.getLinkImportType(kLink)), LinkImportType::douyinCollection);
    EXPECT_EQ(awaitTask(helper.getLinkImportType(kLink)), LinkImportType::other);
    EXPECT_EQ(awaitTask(helper.getLinkImportType(kLink)), LinkImportType::other);
    EXPECT_EQ(plainMessage([&] { awaitTask(helper.getLinkImportType(kLink)); }),
              QStringLiteral("down"));
}

TEST_F(TranscriptLinkImportTest, SignedDetailFillsWhatTheServerLeavesOut)
{
    const TranscriptRepository repository(*client);
    server.on("POST", "/transcript/link/import/douyin-sign",
              {ServerResponse::envelope(json::Object{{"signedUrl", "https://s.example/d?a=1"}}),
               ServerResponse::envelope(json::Object{{"signedUrl", "https://s.example/d"},
                                                     {"signer", "v2"},
                                                     {"userAgent", "UA2"},
                                                     {"msToken", "m2"}}),
               ServerResponse::envelope(json::Object{{"signedUrl", ""}}),
               ServerResponse::json(400, json::Object{{"message", "sign down"}})});
    const DouyinSignedDetail filled = awaitTask(repository.signDouyinDetail(
        std::nullopt, QStringLiteral("v1"), QStringLiteral("UA"), QString()));
    EXPECT_EQ(filled, (DouyinSignedDetail{QStringLiteral("https://s.example/d?a=1"),
                                          QStringLiteral("a_bogus"), QStringLiteral("UA"),
                                          std::nullopt, std::nullopt}));
    const DouyinSignedDetail given = awaitTask(repository.signDouyinDetail(
        std::nullopt, QStringLiteral("v1"), QStringLiteral("UA"), QStringLiteral("m1")));
    EXPECT_EQ(given,
              (DouyinSignedDetail{QStringLiteral("https://s.example/d"), QStringLiteral("v2"),
                                  QStringLiteral("UA2"), QStringLiteral("m2"), std::nullopt}));
    const QList<RecordedRequest> sent = server.requestsTo("/transcript/link/import/douyin-sign");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(json::Value(sent[0].jsonBody()),
              json::Value(json::Object{{"videoId", "v1"}, {"userAgent", "UA"}}));
    EXPECT_EQ(json::Value(sent[1].jsonBody()),
              json::Value(json::Object{{"videoId", "v1"}, {"userAgent", "UA"}, {"msToken", "m1"}}));
    const auto sign = [&] {
        awaitTask(repository.signDouyinDetail(std::nullopt, QStringLiteral("v1"),
                                              QStringLiteral("UA"), std::nullopt));
    };
    EXPECT_EQ(plainMessage(sign), QStringLiteral("抖音签名失败"));
    EXPECT_EQ(plainMessage(sign), QStringLiteral("400:sign down"));
}

TEST_F(TranscriptLinkImportTest, ArtifactParserFallsBackToTheDeviceUnlessRefused)
{
    DouyinPageArtifact artifact{kLink, QStringLiteral("https://www.example/video/1"),
                                QStringLiteral("<html/>"), std::nullopt};
    const struct
    {
        const char *name;
        ServerResponse answer;
        QString outcome;
    } cases[] = {
        {"parsed",
         ServerResponse::envelope(mediaJson(QStringLiteral("https://cdn.example/server.mp4"))),
         kServerMedia},
        {"no data", ServerResponse::envelope(json::Value(nullptr)),
         QStringLiteral("fallback 抖音解析接口未返回数据")},
        {"401", ServerResponse::json(401, json::Object{{"message", "login"}}),
         QStringLiteral("message 401:login")},
        {"403", ServerResponse::json(403, json::Object{{"message", "denied"}}),
         QStringLiteral("message 403:denied")},
        {"import disabled",
         ServerResponse::json(400,
                              json::Object{{"code", "LINK_IMPORT_DISABLED"}, {"message", "off"}}),
         QStringLiteral("message 400:off")},
        {"invalid artifact",
         ServerResponse::json(
             422, json::Object{{"code", "DOUYIN_ARTIFACT_INVALID"}, {"message", "bad"}}),
         QStringLiteral("message 422:bad")},
        {"other failure", ServerResponse::json(400, json::Object{{"message", "busy"}}),
         QStringLiteral("fallback 400:busy")},
        {"unreadable answer", ServerResponse::text(200, "not json"), QStringLiteral("fallback ")},
    };
    const TranscriptRepository repository(*client);
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/transcript/link/import/douyin-artifact", {entry.answer});
        const QString outcome = outcomeOf([&] {
            return std::optional(awaitTask(repository.parseDouyinArtifact(artifact, std::nullopt)));
        });
        EXPECT_TRUE(outcome.startsWith(entry.outcome)) << outcome.toStdString();
    }
    EXPECT_EQ(json::Value(server.requests().last().jsonBody()),
              json::Value(json::Object{{"sourceUrl", json::fromQString(kLink)},
                                       {"resolvedUrl", "https://www.example/video/1"},
                                       {"html", "<html/>"}}));
    artifact.detailProbe = json::Object{{"status", 200}};
    server.on("POST", "/transcript/link/import/douyin-artifact", {cases[0].answer});
    static_cast<void>(awaitTask(repository.parseDouyinArtifact(artifact, std::nullopt)));
    EXPECT_EQ(server.requests().last().jsonBody().as_object().at("detailProbe"),
              json::Value(json::Object{{"status", 200}}));
}

TEST_F(TranscriptLinkImportTest, ACancelledTokenWinsOverAnyAnswer)
{
    const TranscriptRepository repository(*client);
    server.on("POST", "/transcript/link/import/douyin-sign",
              {ServerResponse::envelope(json::Object{{"signedUrl", "https://s.example/d"}})});
    server.on("POST", "/transcript/link/import/douyin-artifact",
              {ServerResponse::json(401, json::Object{{"message", "login"}})});
    CancelToken token;
    token.cancel();
    EXPECT_THROW(awaitTask(repository.signDouyinDetail(token, QStringLiteral("v1"),
                                                       QStringLiteral("UA"), std::nullopt)),
                 RequestCancelledError);
    EXPECT_THROW(awaitTask(repository.parseDouyinArtifact(DouyinPageArtifact{}, token)),
                 RequestCancelledError);
}

TEST_F(TranscriptLinkImportTest, DeviceParsingGetsTheServerHalvesOfTheImport)
{
    server.on("GET", "/config/link-import", {testing::rejection()});
    server.on("POST", "/transcript/link/import/douyin-sign",
              {ServerResponse::envelope(json::Object{{"signedUrl", "https://s.example/d"}})});
    server.on("POST", "/transcript/link/import/douyin-artifact",
              {ServerResponse::json(400, json::Object{{"message", "busy"}})});
    RecordingExtraction extraction;
    const TranscriptRepository repository(*client, nullptr, &extraction);
    awaitTask(repository.linkImport(kLink, on(LinkImportType::douyin)));
    ASSERT_TRUE(extraction.signer && extraction.artifactParser);
    EXPECT_EQ(
        awaitTask((*extraction.signer)(QStringLiteral("v1"), QStringLiteral("UA"), std::nullopt))
            .signedUrl,
        QStringLiteral("https://s.example/d"));
    EXPECT_THROW(awaitTask((*extraction.artifactParser)(DouyinPageArtifact{})),
                 DouyinRemoteParseFallbackException);
}

} // namespace
} // namespace velmo
