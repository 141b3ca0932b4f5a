// The transcript repository's creation and the checks before it, the plain read, content blocks,
// segments, speaker names, the translation language, the short-video re-parse and the
// cloud-backup states, against the loopback server.

#include "repository_test_support.h"
#include "shared/repository/transcript_repository.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::rejection;
using testing::ServerResponse;

json::Object transcriptJson(qint64 id)
{
    Transcript transcript;
    transcript.id = id;
    transcript.name = QStringLiteral("Talk %1").arg(id);
    return transcript.toJson();
}

// A transcript whose media lacks `linkPlatform`, or carries it as null.
json::Object backupJson(qint64 id, bool nullPlatform)
{
    TranscriptMedia media;
    media.id = id;
    media.createdAt = testing::sampleTime();
    media.updatedAt = testing::sampleTime();
    json::Object mediaJson = media.toJson();
    mediaJson.erase("linkPlatform");
    if (nullPlatform)
        mediaJson["linkPlatform"] = nullptr;
    json::Object transcript = transcriptJson(id);
    transcript["media"] = std::move(mediaJson);
    return transcript;
}

// The message of the BadStateException a call throws; fails the test when it throws none.
template<typename Call>
QString badStateMessage(Call &&call)
{
    try {
        call();
    } catch (const BadStateException &error) {
        return error.message();
    }
    ADD_FAILURE() << "no BadStateException";
    return QString();
}

class TranscriptOperationsTest : public testing::RepositoryFixture
{
protected:
    TranscriptRepository repository() const { return TranscriptRepository(*client); }

    // Every request of this test answered with the same envelope.
    void answerEverything(ServerResponse answer)
    {
        server.setFallback([answer](const RecordedRequest &) { return answer; });
    }
};

TEST_F(TranscriptOperationsTest, CreateSendsOnlyTheAlwaysPresentKeysWhenTheRestIsEmpty)
{
    TranscriptCreation creation;
    creation.duration = 120;
    creation.languageHints = {QStringLiteral("en")};
    creation.type = QStringLiteral("audio");
    const QString empty;
    creation.collectionId = empty;
    creation.thumbnail = empty;
    creation.localFilePath = empty;
    creation.basePath = empty;
    creation.videoId = empty;
    creation.bilibiliVideoId = empty;
    creation.applePodcastUrl = empty;
    creation.transcriptionChunks = QList<json::Object>();
    server.on("POST", "/transcript/create", {ServerResponse::envelope(transcriptJson(5))});
    testing::LogCapture log;
    EXPECT_EQ(awaitTask(repository().create(creation)).id, 5);
    EXPECT_EQ(server.requests().last().body,
              QByteArray("{\"name\":null,\"opus\":null,\"duration\":120,\"languageHints\":[\"en\"],"
                         "\"type\":\"audio\"}"));
    EXPECT_EQ(log.linesOf(QStringLiteral("TranscriptRepository")),
              QStringList{QStringLiteral(
                  "POST /transcript/create: duration=120, type=audio, chunkCount=0, basePath=")});
}

TEST_F(TranscriptOperationsTest, CreateWritesEveryGivenKeyInItsPlace)
{
    LinkImportResponse link;
    link.platform = QStringLiteral("youtube");
    link.mediaUrl = QStringLiteral("https://cdn.example/a.m4a");
    const json::Object chunk{{"chunkIndex", 0}, {"ossKey", "k0"}, {"bytes", 10}};
    TranscriptCreation creation;
    creation.name = QStringLiteral("Talk");
    creation.transcriptionRange = TranscriptionRange{1000, 5000};
    creation.diagnosticAttemptId = QStringLiteral("d1");
    creation.opus = QStringLiteral("u/a.opus");
    creation.duration = 3600;
    creation.type = QStringLiteral("youtube");
    creation.collectionId = QStringLiteral("c1");
    creation.contentId = 3;
    creation.episodeId = 4;
    creation.thumbnail = QStringLiteral("t.jpg");
    creation.localFilePath = QStringLiteral("C:/a.mp4");
    creation.basePath = QStringLiteral("b1");
    creation.videoId = QStringLiteral("v1");
    creation.bilibiliVideoId = QStringLiteral("BV1");
    creation.applePodcastUrl = QStringLiteral("https://podcasts.example/e");
    creation.baiduNetdiskFileId = 9;
    creation.linkImportData = link;
    creation.transcriptionChunks = QList<json::Object>{chunk, chunk, chunk};
    server.on("POST", "/transcript/create", {ServerResponse::envelope(transcriptJson(5))});
    testing::LogCapture log;
    awaitTask(repository().create(creation));
    const QByteArray chunkText = json::toText(json::Value(chunk));
    EXPECT_EQ(server.requests().last().body,
              "{\"name\":\"Talk\",\"transcriptionRange\":{\"startMs\":1000,\"endMs\":5000},"
              "\"diagnosticAttemptId\":\"d1\",\"opus\":\"u/a.opus\",\"duration\":3600,"
              "\"languageHints\":[],\"type\":\"youtube\",\"collectionId\":\"c1\",\"contentId\":3,"
              "\"episodeId\":4,\"thumbnail\":\"t.jpg\",\"localFilePath\":\"C:/a.mp4\","
              "\"basePath\":\"b1\",\"videoId\":\"v1\",\"bilibiliVideoId\":\"BV1\","
              "\"applePodcastUrl\":\"https://podcasts.example/e\",\"baiduNetdiskFileId\":9,"
              "\"linkImportData\":" +
                  json::toText(json::Value(link.toJson())) + ",\"transcriptionChunks\":[" +
                  chunkText + "," + chunkText + "," + chunkText + "]}");
    EXPECT_EQ(log.linesOf(QStringLiteral("TranscriptRepository")),
              QStringList{QStringLiteral("POST /transcript/create: duration=3600, type=youtube, "
                                         "chunkCount=3, basePath=b1")});
}

TEST_F(TranscriptOperationsTest, CreateFailuresAreLoggedAndThrowTheirMessage)
{
    const struct
    {
        const char *name;
        ServerResponse answer;
        QString message;
    } cases[] = {
        {"server code", rejection("LONG_AUDIO_CHUNKS_REQUIRED"),
         QStringLiteral("LONG_AUDIO_CHUNKS_REQUIRED")},
        {"no message", rejection(""), QStringLiteral("FAILED_TO_CREATE_TRANSCRIPT")},
        {"null data", ServerResponse::envelope(json::Value(nullptr)), QStringLiteral("未知错误: ")},
    };
    TranscriptCreation creation;
    creation.type = QStringLiteral("video");
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/transcript/create", {entry.answer});
        testing::LogCapture log;
        const QString message = plainMessage([&] { awaitTask(repository().create(creation)); });
        EXPECT_TRUE(message.startsWith(entry.message)) << message.toStdString();
        const QStringList lines = log.linesOf(QStringLiteral("TranscriptRepository"));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0],
                  QStringLiteral("POST /transcript/create: duration=0, type=video, chunkCount=0, "
                                 "basePath=null"));
        EXPECT_EQ(lines[1],
                  QStringLiteral("POST /transcript/create failed: ") +
                      (entry.message == QStringLiteral("FAILED_TO_CREATE_TRANSCRIPT") ? QString()
                                                                                      : message));
    }

    // A cancelled creation fails like any other.
    CancelToken cancelled;
    cancelled.cancel();
    const qsizetype before = server.requests().size();
    EXPECT_FALSE(
        plainMessage([&] { awaitTask(repository().create(creation, cancelled)); }).isEmpty());
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(TranscriptOperationsTest, ExistingTranscriptCheckSendsAllSixKeys)
{
    offline = true; // the server error is not retried
    server.on("GET", "/transcript/check-existing",
              {ServerResponse::envelope(json::Value(nullptr)),
               ServerResponse::envelope(transcriptJson(8)), rejection("no"),
               ServerResponse::json(500, json::Object{{"message", "down"}})});
    ExistingTranscriptQuery onlyType;
    onlyType.type = QStringLiteral("youtube");
    EXPECT_EQ(awaitTask(repository().checkExistingTranscript(onlyType)), std::nullopt);
    EXPECT_EQ(server.requests().last().target,
              QByteArray("/transcript/check-existing?collectionId&contentId&episodeId&"
                         "youtubeVideoId&bilibiliVideoId&type=youtube"));

    const ExistingTranscriptQuery every{QStringLiteral("BV1"), QStringLiteral("c 1"),     3, 4,
                                        QStringLiteral("yt1"), QStringLiteral("bilibili")};
    EXPECT_EQ(awaitTask(repository().checkExistingTranscript(every))->id, 8);
    EXPECT_EQ(server.requests().last().target,
              QByteArray("/transcript/check-existing?collectionId=c%201&contentId=3&episodeId=4&"
                         "youtubeVideoId=yt1&bilibiliVideoId=BV1&type=bilibili"));
    for (const char *failure : {"rejected", "server error"}) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(plainMessage([&] { awaitTask(repository().checkExistingTranscript(every)); }),
                  QStringLiteral("Failed to check existing transcript"));
    }
}

TEST_F(TranscriptOperationsTest, DuplicateCheckAsksOnlyAboutNamedMediaUpToTwelveHours)
{
    answerEverything(ServerResponse::envelope(transcriptJson(2)));
    const struct
    {
        qint64 duration;
        QString name;
        bool asks;
    } cases[] = {
        {43200, QStringLiteral("Talk"), true},  {1, QStringLiteral("Talk"), true},
        {43201, QStringLiteral("Talk"), false}, {0, QStringLiteral("Talk"), false},
        {-5, QStringLiteral("Talk"), false},    {60, QString(), false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.duration);
        const qsizetype before = server.requests().size();
        const std::optional<Transcript> found = awaitTask(repository().findPossibleDuplicate(
            entry.duration, entry.name, QStringLiteral("audio")));
        EXPECT_EQ(found.has_value(), entry.asks);
        EXPECT_EQ(server.requests().size(), before + (entry.asks ? 1 : 0));
    }
    EXPECT_EQ(server.requests().first().target,
              QByteArray("/transcript/possible-duplicate?name=Talk&duration=43200&type=audio"));

    for (const ServerResponse &answer :
         {rejection(), ServerResponse::envelope(json::Value(nullptr)),
          ServerResponse::envelope(json::Object{{"id", "x"}})}) {
        answerEverything(answer);
        EXPECT_EQ(awaitTask(repository().findPossibleDuplicate(60, QStringLiteral("Talk"),
                                                               QStringLiteral("audio"))),
                  std::nullopt);
    }
}

TEST_F(TranscriptOperationsTest, TranscriptIdsFromTextStayOnePathSegment)
{
    answerEverything(ServerResponse::envelope(transcriptJson(1)));
    const struct
    {
        QString id;
        QByteArray target;
    } cases[] = {
        {QStringLiteral("12"), "/transcript/12"},
        {QStringLiteral("1/../user/files"), "/transcript/1%2F..%2Fuser%2Ffiles"},
        {QStringLiteral("1?x="), "/transcript/1%3Fx%3D"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.id.toStdString());
        EXPECT_EQ(awaitTask(repository().getTranscript(entry.id)).id, 1);
        EXPECT_EQ(server.requests().last().target, entry.target);
        EXPECT_EQ(server.requests().last().query(), QByteArray());
    }
    // A parent-folder id is never sent at all.
    const qsizetype before = server.requests().size();
    EXPECT_THROW(awaitTask(repository().getTranscript(QStringLiteral(".."))),
                 TranscriptNotFoundException);
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(TranscriptOperationsTest, EveryFailedTranscriptReadIsNotFound)
{
    for (const ServerResponse &answer :
         {rejection(), ServerResponse::envelope(json::Value(nullptr)),
          ServerResponse::json(404, json::Object{{"message", "gone"}}),
          ServerResponse::envelope(json::Object{{"id", "x"}})}) {
        answerEverything(answer);
        EXPECT_THROW(awaitTask(repository().getTranscript(QStringLiteral("3"))),
                     TranscriptNotFoundException);
    }
    const auto unreachable = unreachableClient();
    EXPECT_THROW(awaitTask(TranscriptRepository(*unreachable).getTranscript(QStringLiteral("3"))),
                 TranscriptNotFoundException);
}

TEST_F(TranscriptOperationsTest, RequestsOnTheWire)
{
    StringMap names;
    names.insert(QStringLiteral("1"), QStringLiteral("Ann"));
    names.insert(QStringLiteral("2"), QStringLiteral("Bo"));
    testing::expectRequests(
        server,
        {{"content blocks asked for",
          [&] { awaitTask(repository().requestTranscriptContentBlocks(7)); },
          {"POST", "/transcript/content-blocks/ai", "{\"transcriptId\":7}"}},
         {"content blocks read",
          [&] { awaitTask(repository().getTranscriptContentBlocks(7)); },
          {"GET", "/transcript/content-blocks/transcript/7", ""}},
         {"automatic segments",
          [&] { awaitTask(repository().createTranscriptSegments(7, 300)); },
          {"POST", "/transcript/segment", "{\"transcriptId\":7,\"splitDuration\":300}"}},
         {"manual segments",
          [&] { awaitTask(repository().createManualTranscriptSegments(7, {4, 9})); },
          {"POST", "/transcript/segment/manual", "{\"transcriptId\":7,\"endSentenceIds\":[4,9]}"}},
         {"speaker names",
          [&] { awaitTask(repository().updateSubtitleSpeakerNames(7, names)); },
          {"PATCH", "/transcript/subtitle/7/speaker-names?response=lite",
           "{\"speakerNames\":{\"1\":\"Ann\",\"2\":\"Bo\"}}"}},
         {"translation language",
          [&] { awaitTask(repository().updateTranslationTargetLanguage(7, QStringLiteral("ja"))); },
          {"PATCH", "/transcript/7", "{\"translationTargetLanguage\":\"ja\"}"}},
         {"no translation language",
          [&] { awaitTask(repository().updateTranslationTargetLanguage(7, std::nullopt)); },
          {"PATCH", "/transcript/7", "{\"translationTargetLanguage\":null}"}},
         {"short-video re-parse",
          [&] {
              try {
                  awaitTask(repository().reparseSavedShortVideoOnServer(
                      QStringLiteral("https://v.example/a?b=1&c"), 7));
              } catch (const BadStateException &) {
              }
          },
          {"GET",
           "/transcript/link/import/short-video?url=https%3A%2F%2Fv.example%2Fa%3Fb%3D1%26c&"
           "existingTranscriptId=7&timeoutMs=20000",
           ""}},
         {"backup skipped",
          [&] {
              try {
                  awaitTask(repository().setCloudBackupSkipped(7, true));
              } catch (const BadStateException &) {
              }
          },
          {"PATCH", "/user/cloud-backups/7", "{\"skipped\":true}"}},
         {"active backups",
          [&] {
              try {
                  awaitTask(repository().getPendingCloudBackups());
              } catch (const BadStateException &) {
              }
          },
          {"GET", "/user/cloud-backups?backupView=active", ""}},
         {"skipped backups",
          [&] {
              try {
                  awaitTask(repository().getSkippedCloudBackups());
              } catch (const BadStateException &) {
              }
          },
          {"GET", "/user/cloud-backups?backupView=skipped", ""}}},
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Object()); });
}

TEST_F(TranscriptOperationsTest, FailuresGiveFallbacksOrThrowAsListed)
{
    answerEverything(rejection("server says"));
    awaitTask(repository().requestTranscriptContentBlocks(7));
    EXPECT_EQ(awaitTask(repository().getTranscriptContentBlocks(7)), std::nullopt);
    EXPECT_TRUE(awaitTask(repository().createTranscriptSegments(7, 300)).isEmpty());
    EXPECT_TRUE(awaitTask(repository().createManualTranscriptSegments(7, {1})).isEmpty());
    EXPECT_EQ(awaitTask(repository().updateTranslationTargetLanguage(7, std::nullopt)),
              std::nullopt);
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().updateSubtitleSpeakerNames(7, {})); }),
              QStringLiteral("server says"));
    answerEverything(rejection(""));
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().updateSubtitleSpeakerNames(7, {})); }),
              QStringLiteral("Failed to update speaker names"));

    // Read back: the blocks and segments the server answers.
    TranscriptContentBlocksResponse blocks;
    blocks.status = TranscriptContentBlockGenerationStatus::done;
    TranscriptSegment segment;
    segment.id = 3;
    server.on("GET", "/transcript/content-blocks/transcript/7",
              {ServerResponse::envelope(blocks.toJson())});
    server.on("POST", "/transcript/segment",
              {ServerResponse::envelope(json::Array{segment.toJson()})});
    EXPECT_EQ(awaitTask(repository().getTranscriptContentBlocks(7)), blocks);
    EXPECT_EQ(awaitTask(repository().createTranscriptSegments(7, 300)),
              QList<TranscriptSegment>{segment});
}

TEST_F(TranscriptOperationsTest, SpeakerNamesComeBackAsText)
{
    server.on("PATCH", "/transcript/subtitle/7/speaker-names",
              {ServerResponse::envelope(json::Object{
                   {"speakerNames", json::Object{{"1", "Ann"}, {"2", 42}, {"3", 1.5}}}}),
               ServerResponse::envelope(json::Object{{"speakerNames", json::Array{"Ann"}}}),
               ServerResponse::envelope(json::Object{})});
    const StringMap names = awaitTask(repository().updateSubtitleSpeakerNames(7, {}));
    EXPECT_EQ(names, (StringMap{{QStringLiteral("1"), QStringLiteral("Ann")},
                                {QStringLiteral("2"), QStringLiteral("42")},
                                {QStringLiteral("3"), QStringLiteral("1.5")}}));
    EXPECT_TRUE(awaitTask(repository().updateSubtitleSpeakerNames(7, {})).isEmpty());
    EXPECT_TRUE(awaitTask(repository().updateSubtitleSpeakerNames(7, {})).isEmpty());
}

TEST_F(TranscriptOperationsTest, ShortVideoReparseNeedsAMediaAddress)
{
    LinkImportResponse fresh;
    fresh.platform = QStringLiteral("douyin");
    fresh.mediaUrl = QStringLiteral("https://cdn.example/v.mp4");
    LinkImportResponse empty = fresh;
    empty.mediaUrl.clear();
    server.on("GET", "/transcript/link/import/short-video",
              {ServerResponse::envelope(fresh.toJson()), ServerResponse::envelope(empty.toJson()),
               ServerResponse::envelope(json::Value(nullptr)), rejection("expired")});
    EXPECT_EQ(awaitTask(repository().reparseSavedShortVideoOnServer(QStringLiteral("l"), 7)),
              fresh);
    for (const char *failure : {"empty address", "null data", "rejected"}) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(badStateMessage([&] {
                      awaitTask(
                          repository().reparseSavedShortVideoOnServer(QStringLiteral("l"), 7));
                  }),
                  QStringLiteral("Saved short-video source unavailable"));
    }
}

TEST_F(TranscriptOperationsTest, CloudBackupsMarkMediaWithoutAPlatformKey)
{
    const json::Array backups{backupJson(1, false), backupJson(2, true)};
    server.on("GET", "/user/cloud-backups", [&](const RecordedRequest &request) {
        if (request.query() == "backupView=active")
            return ServerResponse::envelope(backups);
        return ServerResponse::envelope(json::Object{{"items", backups}});
    });
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped);
        const QList<Transcript> transcripts =
            awaitTask(skipped ? repository().getSkippedCloudBackups()
                              : repository().getPendingCloudBackups());
        ASSERT_EQ(transcripts.size(), 2);
        EXPECT_EQ(transcripts[0].media->linkPlatform,
                  QStringLiteral("__unknown_cloud_backup_source__"));
        EXPECT_EQ(transcripts[0].media->linkPlatform,
                  TranscriptRepository::unknownCloudBackupSource());
        EXPECT_EQ(transcripts[1].media->linkPlatform, std::nullopt);
    }
}

TEST_F(TranscriptOperationsTest, CloudBackupAnswersOfTheWrongShape)
{
    // The skipped view answered with a list has nothing skipped.
    server.on("GET", "/user/cloud-backups",
              {ServerResponse::envelope(json::Array{backupJson(1, false)})});
    EXPECT_TRUE(awaitTask(repository().getSkippedCloudBackups()).isEmpty());

    const struct
    {
        const char *name;
        ServerResponse answer;
    } failures[] = {
        {"object", ServerResponse::envelope(json::Object{{"items", json::Array{}}})},
        {"null data", ServerResponse::envelope(json::Value(nullptr))},
        {"unreadable element", ServerResponse::envelope(json::Array{json::Object{{"id", "x"}}})},
        {"rejected", rejection()},
    };
    for (const auto &entry : failures) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/user/cloud-backups", {entry.answer});
        EXPECT_EQ(badStateMessage([&] { awaitTask(repository().getPendingCloudBackups()); }),
                  QStringLiteral("Cloud backup status unavailable"));
    }
    for (const ServerResponse &answer : {ServerResponse::envelope(json::Object{{"items", 3}}),
                                         ServerResponse::envelope(json::Object{}), rejection()}) {
        server.on("GET", "/user/cloud-backups", {answer});
        EXPECT_EQ(badStateMessage([&] { awaitTask(repository().getSkippedCloudBackups()); }),
                  QStringLiteral("Skipped backup status unavailable"));
    }
}

TEST_F(TranscriptOperationsTest, BackupPreferenceCountsOnlyWhenTheServerEchoesIt)
{
    server.on("PATCH", "/user/cloud-backups/7",
              {ServerResponse::envelope(json::Object{{"skipped", true}}),
               ServerResponse::envelope(json::Object{{"skipped", false}}),
               ServerResponse::envelope(json::Object{{"skipped", "true"}}),
               ServerResponse::envelope(json::Object{}),
               ServerResponse::envelope(json::Value(nullptr)), rejection()});
    awaitTask(repository().setCloudBackupSkipped(7, true));
    for (const char *failure : {"other flag", "flag as text", "no flag", "null data", "rejected"}) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(badStateMessage([&] { awaitTask(repository().setCloudBackupSkipped(7, true)); }),
                  QStringLiteral("Could not update backup preference"));
    }
}

} // namespace
} // namespace velmo
