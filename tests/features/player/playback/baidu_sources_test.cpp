#include "playback_test_support.h"

#include "core/services/crash_event_sink.h"
#include "features/player/services/baidu_netdisk_playback_sources.h"
#include "shared/repository/baidu_netdisk_repository.h"
#include "shared/storage/preferences_store.h"

#include <QDir>
#include <QTemporaryDir>

namespace velmo::testing {
namespace {

using DriveKind = BaiduNetdiskPlaybackSourceKind;

BaiduNetdiskImportResponse importOf(qint64 category, QString downloadLink)
{
    BaiduNetdiskImportResponse response;
    response.meta.category = category;
    response.downloadLink = std::move(downloadLink);
    return response;
}

std::optional<Transcript> transcriptOf(std::optional<QString> video, std::optional<QString> opus)
{
    TranscriptMedia media;
    media.video = std::move(video);
    media.opus = std::move(opus);
    return transcriptWith(media);
}

class BaiduSourcesTest : public PlaybackFixture
{};

TEST_F(BaiduSourcesTest, SourcesInOrderWithoutRepeats)
{
    const BaiduNetdiskPlaybackStream stream = BaiduNetdiskPlaybackStream::fromJson(
        json::Object{{"streamUrl", " https://pan.example.com/hls.m3u8 "},
                     {"httpHeaders", json::Object{{"User-Agent", "pan.baidu.com"}}}});
    const QString link = QStringLiteral("https://d.pan.example.com/file?fid=1");
    const StringMap ua{{QStringLiteral("User-Agent"), QStringLiteral("pan.baidu.com")}};

    struct Case
    {
        const char *name;
        std::optional<BaiduNetdiskPlaybackStream> stream;
        BaiduNetdiskImportResponse response;
        std::optional<Transcript> transcript;
        QList<BaiduNetdiskPlaybackSource> expected;
    };
    const QList<Case> cases{
        {"video without stream or transcript",
         std::nullopt,
         importOf(1, link),
         std::nullopt,
         {{link, MediaType::video, std::nullopt, DriveKind::originalDownload}}},
        {"video with everything",
         stream,
         importOf(1, QStringLiteral(" ") + link),
         transcriptOf(QStringLiteral("media/v.mp4"), QStringLiteral("/media/a.opus")),
         {{QStringLiteral("https://pan.example.com/hls.m3u8"), MediaType::video, ua,
           DriveKind::hls},
          {link, MediaType::video, std::nullopt, DriveKind::originalDownload},
          {cdn(QStringLiteral("media/v.mp4")), MediaType::video, std::nullopt,
           DriveKind::cloudVideo},
          {cdn(QStringLiteral("media/a.opus")), MediaType::audio, std::nullopt, DriveKind::opus}}},
        {"audio with a transcript",
         stream,
         importOf(2, link),
         transcriptOf(QStringLiteral("media/v.mp4"), QStringLiteral("media/a.opus")),
         {{link, MediaType::audio, std::nullopt, DriveKind::originalDownload},
          {cdn(QStringLiteral("media/a.opus")), MediaType::audio, std::nullopt, DriveKind::opus}}},
        {"a CDN key equal to the download link is not added again",
         std::nullopt,
         importOf(1, cdn(QStringLiteral("media/v.mp4"))),
         transcriptOf(QStringLiteral(" media/v.mp4 "), QStringLiteral(" ")),
         {{cdn(QStringLiteral("media/v.mp4")), MediaType::video, std::nullopt,
           DriveKind::originalDownload}}},
        {"the same address with headers is another entry",
         BaiduNetdiskPlaybackStream::fromJson(
             json::Object{{"streamUrl", link.toStdString()},
                          {"httpHeaders", json::Object{{"User-Agent", "pan.baidu.com"}}}}),
         importOf(1, link),
         std::nullopt,
         {{link, MediaType::video, ua, DriveKind::hls},
          {link, MediaType::video, std::nullopt, DriveKind::originalDownload}}},
        {"an empty download link adds nothing",
         std::nullopt,
         importOf(2, QStringLiteral("  ")),
         std::nullopt,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildBaiduNetdiskPlaybackSources(c.stream, c.response, c.transcript), c.expected);
    }
}

class RecordingCrashEvents final : public CrashEventSink
{
public:
    void reportCrashEvent(CrashEventReport) override {}
};

class SpeedTipGateTest : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        preferences = PreferencesStore::open(
            QDir(folder.path()).filePath(QString::fromLatin1(PreferencesStore::kFileName)));
        repository = std::make_unique<BaiduNetdiskRepository>(
            *client, events, [](QString) -> QCoro::Task<QString> { co_return QString(); });
    }
    void answerStatus(json::Object status)
    {
        server.on("GET", "/baidu-netdisk/auth-status", {ServerResponse::envelope(status)});
    }
    int statusRequests() const { return server.requestsTo("/baidu-netdisk/auth-status").size(); }

    QTemporaryDir folder;
    RecordingCrashEvents events;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<BaiduNetdiskRepository> repository;
};

TEST_F(SpeedTipGateTest, UnauthorisedAccountsAreAskedAgainEveryTime)
{
    answerStatus(json::Object{{"authorized", false}});
    BaiduNetdiskSpeedTipGate gate(*preferences, *repository);
    EXPECT_FALSE(awaitTask(gate.shouldShow()));
    EXPECT_FALSE(awaitTask(gate.shouldShow()));
    EXPECT_EQ(statusRequests(), 2);
    EXPECT_EQ(preferences->getBool(QStringLiteral("baidu_netdisk_speed_tip_shown")), std::nullopt);
}

TEST_F(SpeedTipGateTest, TheTierIsAskedOnceWhateverItIs)
{
    struct Case
    {
        qint64 vipType;
        bool shown;
    };
    for (const Case c : {Case{0, true}, Case{2, false}}) {
        SCOPED_TRACE(c.vipType);
        // A fresh store for each account.
        QTemporaryDir own;
        std::unique_ptr<PreferencesStore> store = PreferencesStore::open(
            QDir(own.path()).filePath(QString::fromLatin1(PreferencesStore::kFileName)));
        answerStatus(json::Object{{"authorized", true}, {"vipType", c.vipType}});
        const int before = statusRequests();
        BaiduNetdiskSpeedTipGate gate(*store, *repository);
        EXPECT_EQ(awaitTask(gate.shouldShow()), c.shown);
        EXPECT_FALSE(awaitTask(gate.shouldShow()));
        EXPECT_EQ(statusRequests() - before, 1);
        EXPECT_EQ(store->getBool(QStringLiteral("baidu_netdisk_speed_tip_shown")), true);
    }
}

} // namespace
} // namespace velmo::testing
