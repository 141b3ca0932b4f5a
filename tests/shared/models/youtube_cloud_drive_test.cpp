#include "model_test_support.h"
#include "shared/models/cloud_drive/baidu_netdisk_auth_status.h"
#include "shared/models/cloud_drive/baidu_netdisk_fs_id_item.h"
#include "shared/models/cloud_drive/baidu_netdisk_playback.h"
#include "shared/models/youtube/yt.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

TEST(YouTube, ImportDocumentRecordsWriteEveryKey)
{
    YtVideoInfo video;
    video.id = QStringLiteral("dQw4w9WgXcQ");
    video.title = QStringLiteral("Slow Spanish 1");
    video.duration = 90;
    video.videoUrl = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    EXPECT_EQ(
        writtenText(video),
        QByteArray(
            R"({"id":"dQw4w9WgXcQ","title":"Slow Spanish 1","description":null,"thumbnailUrl":null,)"
            R"("publishedAt":null,"duration":90.0,"videoUrl":"https://www.youtube.com/watch?v=dQw4w9WgXcQ","viewCount":null})"));

    YtChannelInfo channel;
    channel.id = QStringLiteral("UC1");
    channel.publishedAt = DateTime::parse(QStringLiteral("2012-05-01T10:00:00Z"));
    channel.subscriberCount = 120000;
    EXPECT_EQ(writtenText(channel),
              QByteArray(R"({"id":"UC1","title":null,"description":null,"thumbnailUrl":null,)"
                         R"("publishedAt":"2012-05-01T10:00:00.000Z","subscriberCount":120000})"));

    YtPlaylistInfo playlist;
    playlist.id = QStringLiteral("PL1");
    playlist.videoCount = 12;
    EXPECT_EQ(keysOf(playlist.toJson()), (std::vector<std::string>{"id", "title", "description",
                                                                   "thumbnailUrl", "videoCount"}));
    EXPECT_TRUE(video.toString().startsWith(
        QStringLiteral("YtVideoInfo(id: dQw4w9WgXcQ, title: Slow Spanish 1, ")));
}

TEST(YouTube, SubscriptionKeepsItsTexts)
{
    const YouTubeSubscription subscription = readJson<YouTubeSubscription>(
        R"({"channelId":"UC1","channelTitle":"Club","channelThumbnailUrl":"","publishedAt":"","description":"Stories"})");
    EXPECT_TRUE(subscription.publishedAt.isEmpty());
    EXPECT_EQ(subscription.toJson().at("publishedAt"), json::Value(""));
    EXPECT_EQ(YouTubeSubscription::fromJson(json::Value(subscription.toJson())), subscription);

    expectEachFails({
        {"missing description",
         reading<YouTubeSubscription>(
             R"({"channelId":"UC1","channelTitle":"a","channelThumbnailUrl":"","publishedAt":""})"),
         Failure::type},
        {"null title",
         reading<YouTubeSubscription>(
             R"({"channelId":"UC1","channelTitle":null,"channelThumbnailUrl":"","publishedAt":"","description":""})"),
         Failure::type},
        {"date as a number",
         reading<YouTubeSubscription>(
             R"({"channelId":"UC1","channelTitle":"a","channelThumbnailUrl":"","publishedAt":2024,"description":""})"),
         Failure::type},
    });
}

TEST(CloudDrive, AuthorisationStatusReadsAndWritesBackEqual)
{
    const BaiduNetdiskAuthStatus status = readJson<BaiduNetdiskAuthStatus>(
        R"({"authorized":true,"vipType":2,"account":{"uk":2882303761,"baiduName":"reader_01","netdiskName":"读书人","avatarUrl":"https://img.example.com/a.jpg"}})");
    EXPECT_TRUE(status.authorized);
    EXPECT_EQ(status.account->uk, 2882303761);
    EXPECT_EQ(BaiduNetdiskAuthStatus::fromJson(json::Value(status.toJson())), status);

    const BaiduNetdiskAuthStatus none = readJson<BaiduNetdiskAuthStatus>("{}");
    EXPECT_FALSE(none.authorized);
    EXPECT_EQ(none, BaiduNetdiskAuthStatus());
    EXPECT_EQ(writtenText(none),
              QByteArray(R"({"authorized":false,"vipType":null,"account":null})"));
}

TEST(CloudDrive, AccountNamesPreferTheNicknameThenTheNameThenTheId)
{
    const struct
    {
        const char *account;
        std::optional<QString> display;
        std::optional<QString> name;
    } cases[] = {
        {R"({"uk":1,"baiduName":"reader","netdiskName":" 读书人 "})", QStringLiteral("读书人"),
         QStringLiteral("reader")},
        {R"({"uk":1,"baiduName":"  reader\u3000","netdiskName":"   "})", QStringLiteral("reader"),
         QStringLiteral("reader")},
        {R"({"uk":1,"baiduName":"\ufeff","netdiskName":null})", QStringLiteral("1"), std::nullopt},
        {R"({"uk":2882303761})", QStringLiteral("2882303761"), std::nullopt},
        {R"({"baiduName":"","netdiskName":""})", std::nullopt, std::nullopt},
    };
    for (const auto &entry : cases) {
        const BaiduNetdiskAccount account = readJson<BaiduNetdiskAccount>(entry.account);
        EXPECT_EQ(account.displayName(), entry.display) << entry.account;
        EXPECT_EQ(account.accountName(), entry.name) << entry.account;
    }
}

TEST(CloudDrive, ImportedFileNeedsItsStatus)
{
    const BaiduNetdiskFsIdItem item = readJson<BaiduNetdiskFsIdItem>(
        R"({"fsId":5000000000123,"transcriptId":9001,"status":"RUNNING"})");
    EXPECT_EQ(item.fsId, 5'000'000'000'123);
    EXPECT_EQ(item.status, TranscriptStatus::running);
    EXPECT_EQ(writtenText(item),
              QByteArray(R"({"fsId":5000000000123,"transcriptId":9001,"status":"RUNNING"})"));
    EXPECT_EQ(item.toString(),
              QStringLiteral("BaiduNetdiskFsIdItem(fsId: 5000000000123, transcriptId: 9001, "
                             "status: TranscriptStatus.running)"));

    expectEachFails({
        {"status missing", reading<BaiduNetdiskFsIdItem>(R"({"fsId":1,"transcriptId":2})"),
         Failure::argument,
         "A value must be provided. Supported values: IDLE, RUNNING, SUCCEEDED, FAILED"},
        {"status not listed",
         reading<BaiduNetdiskFsIdItem>(R"({"fsId":1,"transcriptId":2,"status":"running"})"),
         Failure::argument,
         "`running` is not one of the supported values: IDLE, RUNNING, SUCCEEDED, FAILED"},
        {"file id null",
         reading<BaiduNetdiskFsIdItem>(R"({"fsId":null,"transcriptId":2,"status":"IDLE"})"),
         Failure::type},
        {"authorized as text", reading<BaiduNetdiskAuthStatus>(R"({"authorized":"yes"})"),
         Failure::type},
        {"account a list", reading<BaiduNetdiskAuthStatus>(R"({"authorized":true,"account":[]})"),
         Failure::type},
    });
}

TEST(CloudDrive, PlaybackStreamNeedsAnAddress)
{
    const BaiduNetdiskPlaybackStream stream = BaiduNetdiskPlaybackStream::fromJson(parseJson(
        R"({"streamUrl":"https://pan.example.com/m3u8?fs=1","httpHeaders":{"User-Agent":"pan.baidu.com","X-Try":2,"X-Flag":true,"X-Ratio":1.5}})"));
    EXPECT_EQ(stream.streamUrl(), QStringLiteral("https://pan.example.com/m3u8?fs=1"));
    EXPECT_EQ(stream.httpHeaders(),
              (StringMap{{QStringLiteral("User-Agent"), QStringLiteral("pan.baidu.com")},
                         {QStringLiteral("X-Try"), QStringLiteral("2")},
                         {QStringLiteral("X-Flag"), QStringLiteral("true")},
                         {QStringLiteral("X-Ratio"), QStringLiteral("1.5")}}));

    for (const char *headers : {R"(,"httpHeaders":["a"])", R"(,"httpHeaders":null)", ""}) {
        const std::string text = std::string(R"({"streamUrl":"  ")") + headers + "}";
        const BaiduNetdiskPlaybackStream blank =
            BaiduNetdiskPlaybackStream::fromJson(json::parse(QByteArray::fromStdString(text)));
        EXPECT_EQ(blank.streamUrl(), QStringLiteral("  ")) << text;
        EXPECT_TRUE(blank.httpHeaders().isEmpty()) << text;
    }

    const auto readingStream = [](const char *text) {
        return [text] { (void)BaiduNetdiskPlaybackStream::fromJson(parseJson(text)); };
    };
    expectEachFails({
        {"empty address", readingStream(R"({"streamUrl":""})"), Failure::format,
         "百度播放流地址为空"},
        {"null address", readingStream(R"({"streamUrl":null,"httpHeaders":{}})"), Failure::format,
         "百度播放流地址为空"},
        {"no address", readingStream("{}"), Failure::format, "百度播放流地址为空"},
        {"address a number", readingStream(R"({"streamUrl":5})"), Failure::type},
    });
}
