// The audio candidates of a manifest ranked by the application server (the loopback server): the
// candidate ids and the request body, the server's order with unknown ids skipped, the log lines
// and descriptions, and a failed ranking.

#include "core/api_client/api_client.h"
#include "core/api_client/api_exceptions.h"
#include "core/services/youtube_audio_candidates.h"
#include "shared/repository/config_repository.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace Qt::StringLiterals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LogCapture;
using testing::LoopbackHttpServer;
using testing::ServerResponse;

YoutubeStreamInfo candidateStream(YoutubeStreamInfo::Kind kind, int itag, QString container,
                                  std::optional<YoutubeAudioTrack> track, qint64 bytes)
{
    YoutubeStreamInfo stream;
    stream.kind = kind;
    stream.itag = itag;
    stream.container = std::move(container);
    stream.audioTrack = std::move(track);
    stream.sizeBytes = bytes;
    return stream;
}

class YoutubeAudioCandidatesTest : public ::testing::Test
{
protected:
    YoutubeAudioCandidatesTest()
        : api(apiSettings())
        , config(api)
    {
        manifest.streams = {
            candidateStream(YoutubeStreamInfo::Kind::muxed, 18, u"mp4"_s, {}, 3 * 1024 * 1024),
            candidateStream(YoutubeStreamInfo::Kind::videoOnly, 136, u"mp4"_s, {}, 1),
            candidateStream(YoutubeStreamInfo::Kind::audioOnly, 140, u"mp4"_s,
                            YoutubeAudioTrack{u" en.4 "_s, true}, 1024 * 1024),
            candidateStream(YoutubeStreamInfo::Kind::audioOnly, 251, u"webm"_s, {}, 512 * 1024)};
    }
    ApiClientSettings apiSettings()
    {
        ApiClientSettings settings;
        settings.baseUrl = server.baseUrl();
        settings.clock = &clock;
        settings.retryDelays = {};
        return settings;
    }

    FakeClock clock;
    LoopbackHttpServer server;
    ApiClient api;
    ConfigRepository config;
    YoutubeStreamManifest manifest;
};

TEST_F(YoutubeAudioCandidatesTest, TheServerOrderDecidesAndUnknownIdsAreSkipped)
{
    server.on("POST", "/config/yt-audio-candidates/rank",
              {ServerResponse::envelope(json::Object{
                  {"policyVersion", 1}, {"candidateIds", json::Array{"2", "0", "7"}}})});
    LogCapture log;
    const QList<YoutubeStreamInfo> candidates = youtubeAudioCandidates(manifest);

    const QList<YoutubeStreamInfo> ranked = awaitTask(rankYoutubeAudioCandidates(
        config, u"vid"_s, candidates, CancelToken(), {u"en"_s, u"ja"_s}));

    ASSERT_EQ(ranked.size(), 2);
    EXPECT_EQ(ranked[0].itag, 18);
    EXPECT_EQ(ranked[1].itag, 140);
    const auto requests = server.requestsTo("/config/yt-audio-candidates/rank");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(
        requests[0].body,
        QByteArray(
            R"({"videoId":"vid","languageHints":["en","ja"],"candidates":[)"
            R"({"candidateId":"0","tag":140,"kind":"audioOnly","trackLanguage":"en.4","container":"mp4","bytes":1048576},)"
            R"({"candidateId":"1","tag":251,"kind":"audioOnly","trackLanguage":null,"container":"webm","bytes":524288},)"
            R"({"candidateId":"2","tag":18,"kind":"muxed","trackLanguage":null,"container":"mp4","bytes":3145728}]})"));
    EXPECT_EQ(log.linesOf(u"YoutubeExplodeService"_s),
              (QStringList{u"已剔除 1 条不匹配转录语言的 YouTube 音轨"_s,
                           u"音频流候选(优先级降序): itag=18 mp4(muxed) track=unlabeled 3.00MB, "
                           u"itag=140 mp4 track= en.4  default=true 1.00MB"_s}));
}

TEST_F(YoutubeAudioCandidatesTest, EmptyRankingsAndFailures)
{
    server.on("POST", "/config/yt-audio-candidates/rank",
              {ServerResponse::envelope(
                   json::Object{{"policyVersion", 1}, {"candidateIds", json::Array{}}}),
               ServerResponse::json(400, json::Object{{"message", "bad candidates"}})});
    LogCapture log;
    const QList<YoutubeStreamInfo> candidates = youtubeAudioCandidates(manifest);

    EXPECT_TRUE(
        awaitTask(rankYoutubeAudioCandidates(config, u"vid"_s, candidates, CancelToken(), {}))
            .isEmpty());
    try {
        awaitTask(rankYoutubeAudioCandidates(config, u"vid"_s, candidates, CancelToken(), {}));
        ADD_FAILURE() << "no failure";
    } catch (const MessageException &error) {
        EXPECT_TRUE(error.message().endsWith(u"bad candidates"_s)) << error.message().toStdString();
    }
    EXPECT_TRUE(
        awaitTask(rankYoutubeAudioCandidates(config, u"vid"_s, {}, CancelToken(), {})).isEmpty());
    EXPECT_EQ(server.requestsTo("/config/yt-audio-candidates/rank").size(), 2);
    EXPECT_EQ(log.linesOf(u"YoutubeExplodeService"_s),
              (QStringList{u"已剔除 3 条不匹配转录语言的 YouTube 音轨"_s,
                           u"没有与转录语言匹配的 YouTube 音轨"_s, u"未找到任何音频流"_s}));
}

TEST(YoutubeAudioCandidateText, DescribesTracksAndStreams)
{
    const auto withTrack = candidateStream(YoutubeStreamInfo::Kind::audioOnly, 140, u"mp4"_s,
                                           YoutubeAudioTrack{u"en.4"_s, true}, 1536 * 1024);
    EXPECT_EQ(describeYoutubeAudioTrack(withTrack), u"track=en.4 default=true"_s);
    EXPECT_EQ(describeYoutubeAudioCandidate(withTrack),
              u"itag=140 mp4 track=en.4 default=true 1.50MB"_s);
    const auto without = candidateStream(YoutubeStreamInfo::Kind::muxed, 18, u"mp4"_s, {}, 0);
    EXPECT_EQ(describeYoutubeAudioTrack(without), u"track=unlabeled"_s);
    EXPECT_EQ(describeYoutubeAudioCandidate(without),
              u"itag=18 mp4(muxed) track=unlabeled 0.00MB"_s);
    const QList<YoutubeStreamInfo> three{without, withTrack, without};
    EXPECT_TRUE(youtubeRankedAudioStreams(three, {u"01"_s, u"-1"_s, u"x"_s, u"3"_s}).isEmpty());
}

} // namespace
} // namespace velmo
