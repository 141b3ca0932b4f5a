// The transcript repository against the loopback server: recent languages, the transcript read
// with its parts, statuses, updates, deletion with the stored overview, masks, the full-screen
// position and the learning segments.

#include "repository_test_support.h"
#include "shared/repository/transcript_repository.h"
#include "shared/storage/preferences_store.h"
#include "shared/storage/web_article_overview_storage.h"
#include "support/log_capture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::ServerResponse;

class TranscriptRepositoryTest : public testing::RepositoryFixture
{
protected:
    TranscriptRepository repository() const { return TranscriptRepository(*client); }
};

TEST_F(TranscriptRepositoryTest, RecentLanguagesAreReadFromTheData)
{
    server.on("GET", "/transcript/recent-languages",
              {ServerResponse::envelope(json::Object{
                  {"total", 5},
                  {"languages", json::Array{json::Object{{"code", "en"}, {"count", 4}},
                                            json::Object{{"code", "ja"}, {"count", 1}}}}})});
    const std::optional<RecentTranscriptionLanguages> recent =
        awaitTask(repository().getRecentLanguages());
    ASSERT_TRUE(recent.has_value());
    EXPECT_EQ(recent->total, 5);
    ASSERT_EQ(recent->languages.size(), 2);
    EXPECT_EQ(recent->languages[0], (RecentLanguageUsage{QStringLiteral("en"), 4}));
    onlyGet("/transcript/recent-languages");
}

TEST_F(TranscriptRepositoryTest, AFailedRequestIsLoggedAndGivesNothing)
{
    const struct
    {
        const char *name;
        ServerResponse answer;
        QString line;
    } cases[] = {
        {"rejected", testing::rejection("no languages"),
         QStringLiteral("GET /transcript/recent-languages failed: no languages")},
        {"null data", ServerResponse::envelope(json::Value(nullptr)),
         QStringLiteral("GET /transcript/recent-languages failed: 未知错误: ")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/transcript/recent-languages", {entry.answer});
        testing::LogCapture log;
        EXPECT_EQ(awaitTask(repository().getRecentLanguages()), std::nullopt);
        const QStringList lines = log.linesOf(QStringLiteral("TranscriptRepository"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(entry.line)) << lines[0].toStdString();
    }
}

TEST_F(TranscriptRepositoryTest, TranscriptReadsRepeatPartsAndFailAsNotFound)
{
    Transcript transcript;
    transcript.id = 42;
    transcript.name = QStringLiteral("Talk");
    server.on("GET", "/transcript/4%2F2/with",
              {ServerResponse::envelope(transcript.toJson()), testing::rejection("gone"),
               ServerResponse::envelope(json::Object{{"id", "x"}}),
               ServerResponse::envelope(json::Value(nullptr))});
    const QStringList parts{QStringLiteral("media"), QStringLiteral("subtitle")};
    EXPECT_EQ(awaitTask(repository().getTranscriptWith(QStringLiteral("4/2"), parts)), transcript);
    EXPECT_EQ(server.requests().last().target,
              QByteArray("/transcript/4%2F2/with?with=media&with=subtitle"));
    for (int failure = 0; failure < 2; ++failure)
        EXPECT_THROW(awaitTask(repository().getTranscriptWith(QStringLiteral("4/2"), parts)),
                     TranscriptNotFoundException);
    EXPECT_EQ(awaitTask(repository().getTranscriptWith(QStringLiteral("4/2"), parts)),
              std::nullopt);
    const auto unreachable = unreachableClient();
    EXPECT_THROW(
        awaitTask(TranscriptRepository(*unreachable).getTranscriptWith(QStringLiteral("1"), {})),
        TranscriptNotFoundException);
}

TEST_F(TranscriptRepositoryTest, RequestBodiesAndPaths)
{
    TranscriptLoopSnapshot snapshot;
    snapshot.playLoopMode = QStringLiteral("single");
    TranscriptUpdate nameOnly;
    nameOnly.name = QStringLiteral("New");
    TranscriptUpdate clearLoop;
    clearLoop.showSubtitleMask = true;
    clearLoop.learnConfig = std::optional<TranscriptLoopSnapshot>();
    TranscriptUpdate withLoop;
    withLoop.learnConfig = snapshot;
    const QList<SubtitleMask> masks{SubtitleMask{1, 2, 3, 4, 0}};
    const QByteArray maskJson = json::toText(json::Value(masks[0].toJson()));
    const auto none = [](const RecordedRequest &) {
        return ServerResponse::envelope(json::Value(nullptr));
    };
    testing::expectRequests(
        server,
        {{"name only",
          [&] { awaitTask(repository().updateTranscript(7, nameOnly)); },
          {"PATCH", "/transcript/7", "{\"name\":\"New\",\"collectionId\":null}"}},
         {"loop state cleared",
          [&] { awaitTask(repository().updateTranscript(7, clearLoop)); },
          {"PATCH", "/transcript/7",
           "{\"name\":null,\"collectionId\":null,\"showSubtitleMask\":true,"
           "\"learnConfig\":null}"}},
         {"loop state",
          [&] { awaitTask(repository().updateTranscript(7, withLoop)); },
          {"PATCH", "/transcript/7",
           "{\"name\":null,\"collectionId\":null,\"learnConfig\":" +
               json::toText(json::Value(snapshot.toJson())) + "}"}},
         {"statuses",
          [&] { awaitTask(repository().getTranscriptStatuses({1, 2}, {QStringLiteral("media")})); },
          {"POST", "/transcript/statuses", "{\"transcriptIds\":[1,2],\"with\":[\"media\"]}"}},
         {"normal masks",
          [&] { awaitTask(repository().saveSubtitleMasks(7, masks, SubtitleMaskMode::normal)); },
          {"PUT", "/transcript/7/subtitle-mask", "{\"masks\":[" + maskJson + "]}"}},
         {"full-screen masks",
          [&] {
              awaitTask(repository().saveSubtitleMasks(7, masks, SubtitleMaskMode::fullscreen));
          },
          {"PUT", "/transcript/7/subtitle-mask",
           "{\"mode\":\"fullscreen\",\"masks\":[" + maskJson + "]}"}},
         {"position read",
          [&] { awaitTask(repository().getFullscreenSubtitlePosition(7, QStringLiteral("pc/x"))); },
          {"GET", "/transcript/7/fullscreen-subtitle-position/pc%2Fx", ""}},
         {"position saved",
          [&] {
              awaitTask(repository().saveFullscreenSubtitlePosition(
                  QStringLiteral("a1"), 7, QStringLiteral("desktop-landscape"),
                  FullscreenSubtitlePosition{1, 0.5}));
          },
          {"PUT", "/transcript/7/fullscreen-subtitle-position/desktop-landscape",
           "{\"accountId\":\"a1\",\"x\":1.0,\"y\":0.5}"}},
         {"segments",
          [&] { awaitTask(repository().getTranscriptSegments(7)); },
          {"GET", "/transcript/segment/transcript/7", ""}},
         {"segments with progress",
          [&] { awaitTask(repository().getTranscriptSegments(7, true)); },
          {"GET", "/transcript/segment/transcript/7?with=practiceProgress", ""}},
         {"segment complete",
          [&] { awaitTask(repository().completeTranscriptSegment(3)); },
          {"POST", "/transcript/segment/complete", "{\"segmentId\":3}"}},
         {"cloud drive",
          [&] { awaitTask(repository().baiduNetdiskImport(QStringLiteral("f 1"))); },
          {"GET", "/transcript/baidu-netdisk/import?baiduNetdiskFsId=f%201", ""}}},
        none);
    const qsizetype before = server.requests().size();
    EXPECT_TRUE(awaitTask(repository().getTranscriptStatuses({}, {})).isEmpty());
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(TranscriptRepositoryTest, FailuresAreHiddenOrThrownAsListed)
{
    server.setFallback([](const RecordedRequest &) { return testing::rejection("server says"); });
    TranscriptUpdate update;
    update.name = QStringLiteral("x");
    EXPECT_EQ(awaitTask(repository().updateTranscript(7, update)), std::nullopt);
    EXPECT_TRUE(awaitTask(repository().getTranscriptSegments(7)).isEmpty());
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().deleteTranscript(7)); }),
              QStringLiteral("Failed to delete transcript"));
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().completeTranscriptSegment(3)); }),
              QStringLiteral("Failed to update transcript segment"));
    EXPECT_EQ(plainMessage([&] {
                  awaitTask(repository().saveSubtitleMasks(7, {}, SubtitleMaskMode::normal));
              }),
              QStringLiteral("server says"));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(repository().getTranscriptStatuses({1}, {}));
                }).endsWith(QStringLiteral("server says")));
    for (const bool save : {false, true}) {
        try {
            if (save)
                awaitTask(repository().saveFullscreenSubtitlePosition(
                    QStringLiteral("a"), 7, QStringLiteral("p"), FullscreenSubtitlePosition()));
            else
                awaitTask(repository().getFullscreenSubtitlePosition(7, QStringLiteral("p")));
            ADD_FAILURE() << "no BadStateException";
        } catch (const BadStateException &error) {
            EXPECT_EQ(error.message(), save ? QStringLiteral("Failed to save subtitle position")
                                            : QStringLiteral("Failed to load subtitle position"));
        }
    }
}

TEST_F(TranscriptRepositoryTest, TheStoredOverviewGoesOnlyAfterASuccessfulDelete)
{
    QTemporaryDir dir;
    const std::unique_ptr<PreferencesStore> preferences =
        PreferencesStore::open(dir.filePath(QStringLiteral("preferences.json")));
    WebArticleOverviewStorage overviews(*preferences);
    const QString key = WebArticleOverviewStorage::keyOf(QStringLiteral("A"), 7);
    static_cast<void>(preferences->setString(key, QStringLiteral("{}")));
    const TranscriptRepository repository(*client, &overviews, nullptr);
    server.on("DELETE", "/transcript/7",
              {testing::rejection(), ServerResponse::envelope(json::Value(nullptr))});
    EXPECT_THROW(awaitTask(repository.deleteTranscript(7)), PlainException);
    EXPECT_TRUE(preferences->containsKey(key));
    awaitTask(repository.deleteTranscript(7));
    EXPECT_FALSE(preferences->containsKey(key));
}

} // namespace
} // namespace velmo
