// The cloud-drive repository over the loopback server: the failure mapping and its reports, the
// linking steps with a scripted authorization window, the listing query, and the stream retries
// on the fake clock.
#include "core/platform/platform_call_exception.h"
#include "repository_test_support.h"
#include "shared/models/data_format_exception.h"
#include "shared/repository/baidu_netdisk_repository.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::RecordedRequest;
using testing::ServerResponse;
using Kind = BaiduNetdiskFailureKind;
using Stage = BaiduNetdiskStage;

class RecordingCrashEvents final : public CrashEventSink
{
public:
    QList<CrashEventReport> reports;
    void reportCrashEvent(CrashEventReport report) override { reports.append(std::move(report)); }
};

class BaiduNetdiskRepositoryTest : public testing::RepositoryFixture
{
protected:
    BaiduNetdiskRepository repository()
    {
        return BaiduNetdiskRepository(
            *client, events, [this](QString page) { return openWindow(this, std::move(page)); });
    }

    static QCoro::Task<QString> openWindow(BaiduNetdiskRepositoryTest *self, QString page)
    {
        self->openedPages.append(page);
        if (self->windowError)
            std::rethrow_exception(self->windowError);
        co_return self->callback;
    }

    void answerLinkingSteps(const json::Object &tokenData)
    {
        server.on("GET", "/config/baidu-netdisk-auth-uri",
                  {ServerResponse::envelope(json::Object{{"authUri", "https://auth.example/x"}})});
        server.on("POST", "/baidu-netdisk/token", {ServerResponse::envelope(tokenData)});
    }

    template<typename Call>
    std::optional<BaiduNetdiskFailure> failureOf(Call &&call)
    {
        try {
            call();
        } catch (const BaiduNetdiskFailure &failure) {
            return failure;
        }
        ADD_FAILURE() << "no BaiduNetdiskFailure";
        return std::nullopt;
    }

    RecordingCrashEvents events;
    QStringList openedPages;
    QString callback = QStringLiteral("velmorakinto://callback?code=abc");
    std::exception_ptr windowError;
};

TEST(BaiduNetdiskFailureTest, ErrorsMapToKindsFirstMatchFirst)
{
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        Stage stage;
        Kind kind;
    };
    const QList<Case> cases{
        {"failure kept with its stage",
         std::make_exception_ptr(BaiduNetdiskFailure(Stage::token, Kind::api)), Stage::token,
         Kind::api},
        {"closed window",
         std::make_exception_ptr(PlatformCallException(QStringLiteral("CANCELED"))), Stage::files,
         Kind::cancelled},
        {"no code", std::make_exception_ptr(PlatformCallException(QStringLiteral("MISSING_CODE"))),
         Stage::files, Kind::missingCode},
        {"rejected",
         std::make_exception_ptr(PlatformCallException(QStringLiteral("OAUTH_REJECTED"))),
         Stage::files, Kind::oauthRejected},
        {"no web view",
         std::make_exception_ptr(BadStateException(QStringLiteral("Webview is not available"))),
         Stage::files, Kind::webviewUnavailable},
        {"another bad state", std::make_exception_ptr(BadStateException(QStringLiteral("x"))),
         Stage::files, Kind::unexpected},
        {"another platform code",
         std::make_exception_ptr(PlatformCallException(QStringLiteral("EIO"))), Stage::files,
         Kind::platform},
        {"data format", std::make_exception_ptr(DataFormatException(QStringLiteral("x"))),
         Stage::files, Kind::invalidResponse},
        {"type error", std::make_exception_ptr(json::TypeError("x")), Stage::files,
         Kind::invalidResponse},
        {"anything else", std::make_exception_ptr(std::runtime_error("x")), Stage::files,
         Kind::unexpected},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        const BaiduNetdiskFailure failure = BaiduNetdiskFailure::from(Stage::files, entry.error);
        EXPECT_EQ(failure.stage(), entry.stage);
        EXPECT_EQ(failure.kind(), entry.kind);
    }
    EXPECT_EQ(BaiduNetdiskFailure(Stage::files, Kind::api).toString(),
              QStringLiteral("BaiduNetdiskFailure(files, api)"));
}

TEST(BaiduNetdiskFailureTest, ReportsCarryTheLevelAndTheTagsThatArePresent)
{
    RecordingCrashEvents events;
    reportBaiduNetdiskFailure(events, BaiduNetdiskFailure(Stage::oauth, Kind::cancelled));
    reportBaiduNetdiskFailure(
        events, BaiduNetdiskFailure(Stage::files, Kind::api, ApiFailureReason::serverError, 502));
    ASSERT_EQ(events.reports.size(), 2);
    EXPECT_EQ(events.reports[0].message, QStringLiteral("baidu_netdisk_initialization_failed"));
    EXPECT_EQ(events.reports[0].level, QStringLiteral("info"));
    EXPECT_EQ(events.reports[0].tags.value(QStringLiteral("stage")), QStringLiteral("oauth"));
    EXPECT_EQ(events.reports[0].tags.value(QStringLiteral("error_kind")),
              QStringLiteral("cancelled"));
    EXPECT_FALSE(events.reports[0].tags.value(QStringLiteral("api_reason")));
    EXPECT_FALSE(events.reports[0].tags.value(QStringLiteral("http_status")));
    EXPECT_EQ(events.reports[1].level, QStringLiteral("warning"));
    EXPECT_EQ(events.reports[1].tags.value(QStringLiteral("api_reason")),
              QStringLiteral("serverError"));
    EXPECT_EQ(events.reports[1].tags.value(QStringLiteral("http_status")), QStringLiteral("502"));
    EXPECT_THROW(std::rethrow_exception(events.reports[1].error), BaiduNetdiskFailure);
}

TEST_F(BaiduNetdiskRepositoryTest, LinkingEndsAsThePageAndTheTokenExchangeSay)
{
    answerLinkingSteps(json::Object{{"success", true}});
    EXPECT_TRUE(testing::awaitTask(repository().authorize()));
    EXPECT_EQ(openedPages, QStringList{QStringLiteral("https://auth.example/x")});
    EXPECT_EQ(server.requestsTo("/baidu-netdisk/token").last().body,
              QByteArray(R"({"code":"abc"})"));
    EXPECT_TRUE(events.reports.isEmpty());

    struct Case
    {
        const char *name;
        QString callback;
        Kind reported;
    };
    for (const Case &entry :
         {Case{"error", QStringLiteral("velmorakinto://callback?error=access_denied"),
               Kind::oauthRejected},
          Case{"empty code", QStringLiteral("velmorakinto://callback?code="), Kind::missingCode},
          Case{"no code", QStringLiteral("velmorakinto://callback"), Kind::missingCode}}) {
        SCOPED_TRACE(entry.name);
        callback = entry.callback;
        events.reports.clear();
        EXPECT_FALSE(testing::awaitTask(repository().authorize()));
        ASSERT_EQ(events.reports.size(), 1);
        EXPECT_EQ(events.reports[0].tags.value(QStringLiteral("error_kind")),
                  nameOf(entry.reported));
    }
    EXPECT_EQ(server.requestsTo("/baidu-netdisk/token").size(), 1);
}

TEST_F(BaiduNetdiskRepositoryTest, AClosedWindowAndAnUnsuccessfulExchangeAreFailures)
{
    answerLinkingSteps(json::Object{{"success", false}});
    windowError = std::make_exception_ptr(PlatformCallException(QStringLiteral("CANCELED")));
    const auto closed = failureOf([&] { testing::awaitTask(repository().authorize()); });
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->stage(), Stage::oauth);
    EXPECT_EQ(closed->kind(), Kind::cancelled);
    ASSERT_EQ(events.reports.size(), 1);
    EXPECT_EQ(events.reports[0].level, QStringLiteral("info"));

    windowError = nullptr;
    const auto token = failureOf([&] { testing::awaitTask(repository().authorize()); });
    ASSERT_TRUE(token);
    EXPECT_EQ(token->toString(), QStringLiteral("BaiduNetdiskFailure(token, invalidResponse)"));
    EXPECT_EQ(events.reports.size(), 2);
}

TEST_F(BaiduNetdiskRepositoryTest, TheStatusIsReadAgainAfterLinkingAndTrustedWhenThatFails)
{
    answerLinkingSteps(json::Object{{"success", true}});
    server.on("GET", "/baidu-netdisk/auth-status",
              {ServerResponse::envelope(json::Object{{"authorized", nullptr}}),
               testing::rejection("down")});
    const std::optional<BaiduNetdiskAuthStatus> status =
        testing::awaitTask(repository().ensureAuthorizedStatus());
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->authorized);
    EXPECT_EQ(status->vipType, std::nullopt);
    EXPECT_EQ(server.requestsTo("/baidu-netdisk/auth-status").size(), 2);

    // The user who declines is no failure.
    callback = QStringLiteral("velmorakinto://callback?error=denied");
    server.on("GET", "/baidu-netdisk/auth-status",
              {ServerResponse::envelope(json::Object{{"authorized", false}})});
    EXPECT_EQ(testing::awaitTask(repository().ensureAuthorizedStatus()), std::nullopt);
}

TEST_F(BaiduNetdiskRepositoryTest, AStatusWithoutAuthorizedIsAnApiFailureOfUnknownReason)
{
    server.on("GET", "/baidu-netdisk/auth-status",
              {ServerResponse::envelope(json::Object{{"vipType", 2}}),
               ServerResponse::envelope(json::Object{{"authorized", true}, {"vipType", 2.7}})});
    const auto failure =
        failureOf([&] { testing::awaitTask(repository().ensureAuthorizedStatus()); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->stage(), Stage::authStatus);
    EXPECT_EQ(failure->kind(), Kind::api);
    EXPECT_EQ(failure->apiReason(), ApiFailureReason::unknown);
    EXPECT_EQ(events.reports.last().tags.value(QStringLiteral("api_reason")),
              QStringLiteral("unknown"));

    server.on("GET", "/baidu-netdisk/auth-status",
              {ServerResponse::envelope(json::Object{{"vipType", 2}})});
    EXPECT_EQ(testing::awaitTask(repository().fetchAuthStatus()), std::nullopt);
    EXPECT_EQ(testing::awaitTask(repository().fetchVipType()), std::nullopt);
    server.on("GET", "/baidu-netdisk/auth-status",
              {ServerResponse::envelope(json::Object{{"authorized", true}, {"vipType", 2.7}})});
    EXPECT_EQ(testing::awaitTask(repository().fetchVipType()), 2);
}

TEST_F(BaiduNetdiskRepositoryTest, ListingSendsOnlyWhatIsGiven)
{
    const json::Object entry{{"fs_id", 1},
                             {"path", "/m/a.mp3"},
                             {"server_filename", "a.mp3"},
                             {"size", 1900.0},
                             {"isdir", 0}};
    testing::expectRequests(
        server,
        {{"defaults",
          [&] { EXPECT_EQ(testing::awaitTask(repository().getFiles()).size(), 1); },
          {"GET", "/baidu-netdisk/files?onlyAudio=false", ""}},
         {"start 0",
          [&] { testing::awaitTask(repository().getFiles(QStringLiteral("/m 1"), 0)); },
          {"GET", "/baidu-netdisk/files?onlyAudio=false&dir=%2Fm%201", ""}},
         {"start 20",
          [&] { testing::awaitTask(repository().getFiles(std::nullopt, 20)); },
          {"GET", "/baidu-netdisk/files?onlyAudio=false&start=20", ""}}},
        [&](const RecordedRequest &) { return ServerResponse::envelope(json::Array{entry}); });

    server.setFallback([](const RecordedRequest &) {
        return ServerResponse::json(403, json::Object{{"message", "no"}});
    });
    const auto failure = failureOf([&] { testing::awaitTask(repository().getFiles()); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->toString(), QStringLiteral("BaiduNetdiskFailure(files, api)"));
    EXPECT_EQ(failure->apiReason(), ApiFailureReason::unauthorized);
    EXPECT_EQ(failure->statusCode(), 403);
}

TEST_F(BaiduNetdiskRepositoryTest, PlaybackWaitsOneSecondOnceWhileTranscoding)
{
    server.on("POST", "/baidu-netdisk/playback-stream",
              {testing::rejection("errno 31341"), testing::rejection("errno 31341")});
    testing::LogCapture logs;
    QCoro::Task<BaiduNetdiskPlaybackStream> playback = repository().getPlaybackStream(5);
    ASSERT_TRUE(server.waitForRequests(1));
    advanceWhenDueIn(1000ms);
    EXPECT_EQ(testing::plainMessage([&] { testing::awaitTask(std::move(playback)); }),
              QStringLiteral("百度未返回转码流，改用原片播放"));
    EXPECT_EQ(server.requestsTo("/baidu-netdisk/playback-stream").size(), 2);
    EXPECT_EQ(server.requests().first().body, QByteArray(R"({"fsId":5})"));
    EXPECT_EQ(logs.linesOf(QStringLiteral("baidu_netdisk_repository")),
              QStringList{QStringLiteral("百度播放流正在转码，等待 1s 后重试 (1/2)")});

    server.on("POST", "/baidu-netdisk/playback-stream",
              {testing::rejection(""),
               ServerResponse::envelope(json::Object{{"streamUrl", "https://s/x.m3u8"}})});
    EXPECT_EQ(testing::plainMessage([&] { testing::awaitTask(repository().getPlaybackStream(5)); }),
              QStringLiteral("获取百度播放流失败"));
    EXPECT_EQ(testing::awaitTask(repository().getPlaybackStream(5)).streamUrl(),
              QStringLiteral("https://s/x.m3u8"));
}

TEST_F(BaiduNetdiskRepositoryTest, TranscriptionRetriesWhileTranscodingThenGivesUp)
{
    server.on("POST", "/baidu-netdisk/transcription-stream",
              {testing::rejection("VIDEO_TRANSCODING")});
    testing::LogCapture logs;
    QCoro::Task<BaiduNetdiskTranscriptionStreamResponse> stream =
        repository().getTranscriptionStream(5, true, 3, 2);
    ASSERT_TRUE(server.waitForRequests(1));
    advanceWhenDueIn(2000ms);
    ASSERT_TRUE(server.waitForRequests(2));
    advanceWhenDueIn(2000ms);
    EXPECT_EQ(testing::plainMessage([&] { testing::awaitTask(std::move(stream)); }),
              QStringLiteral("百度转录流转码超时，请稍后重试"));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().first().body, QByteArray(R"({"fsId":5,"forceVideo":true})"));
    EXPECT_EQ(logs.linesOf(QStringLiteral("baidu_netdisk_repository")),
              (QStringList{QStringLiteral("百度转录流正在转码中，等待 2s 后重试 (1/3)"),
                           QStringLiteral("百度转录流正在转码中，等待 2s 后重试 (2/3)")}));
}

TEST_F(BaiduNetdiskRepositoryTest, TranscriptionFailsAtOnceOnOtherErrors)
{
    server.on(
        "POST", "/baidu-netdisk/transcription-stream",
        {ServerResponse::envelope(json::Object{{"m3u8", "#EXTM3U"}, {"streamType", "mp4"}}),
         ServerResponse::envelope(json::Object{{"streamType", "audio_hls"}}),
         ServerResponse::envelope(json::Object{{"m3u8", "#EXTM3U"}, {"streamType", "video_hls"}})});
    testing::LogCapture logs;
    const QString unknownType = testing::plainMessage(
        [&] { testing::awaitTask(repository().getTranscriptionStream(5, false)); });
    EXPECT_TRUE(unknownType.contains(QStringLiteral("未知百度转录流类型: mp4")));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().body, QByteArray(R"({"fsId":5})"));
    const QStringList lines = logs.linesOf(QStringLiteral("baidu_netdisk_repository"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("获取百度转录流失败: Exception: ")));

    EXPECT_EQ(testing::plainMessage(
                  [&] { testing::awaitTask(repository().getTranscriptionStream(5, false)); }),
              QStringLiteral("获取百度转录流失败：M3U8 内容为空"));
    const BaiduNetdiskTranscriptionStreamResponse video =
        testing::awaitTask(repository().getTranscriptionStream(5, false));
    EXPECT_EQ(video.streamType, BaiduNetdiskTranscriptionStreamType::videoHls);
    EXPECT_EQ(video.m3u8, QStringLiteral("#EXTM3U"));

    const qsizetype before = server.requests().size();
    EXPECT_EQ(testing::plainMessage(
                  [&] { testing::awaitTask(repository().getTranscriptionStream(5, false, 0)); }),
              QStringLiteral("获取百度转录流失败：超过最大重试次数"));
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(BaiduNetdiskRepositoryTest, LogoutIsTrueOnlyForSuccessTrue)
{
    server.on("POST", "/baidu-netdisk/logout",
              {ServerResponse::json(501, json::Object{{"message", "x"}}),
               ServerResponse::envelope(json::Object{}),
               ServerResponse::envelope(json::Object{{"success", "true"}}),
               ServerResponse::envelope(json::Object{{"success", true}})});
    EXPECT_FALSE(testing::awaitTask(repository().logout()));
    EXPECT_FALSE(testing::awaitTask(repository().logout()));
    EXPECT_FALSE(testing::awaitTask(repository().logout()));
    EXPECT_TRUE(testing::awaitTask(repository().logout()));
    EXPECT_EQ(server.requests().last().body, QByteArray());
}

TEST(BaiduNetdiskTranscodingTest, MarkersAreCaseSensitiveSubstrings)
{
    for (const char *yes : {"VIDEO_TRANSCODING", "x AUDIO_TRANSCODING y", "正在转码", "31341"})
        EXPECT_TRUE(BaiduNetdiskRepository::isTranscodingError(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"", "video_transcoding", "3134", "转录"})
        EXPECT_FALSE(BaiduNetdiskRepository::isTranscodingError(QString::fromUtf8(no))) << no;
}

} // namespace
} // namespace velmo
