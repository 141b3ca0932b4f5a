// The offline download's own pieces: the quality options a manifest offers, the youtube-offline
// addresses, the audio stream chosen for merging with its language match, the manifest cache on
// the fake clock, and the merge arguments.

#include "core/services/youtube_offline_download.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using testing::FakeClock;
using Kind = YoutubeStreamInfo::Kind;
using Offline = YoutubeOfflineVideoDownloadKind;

YoutubeStreamInfo streamOf(Kind kind, int itag, int height, qint64 bitrate = 1000,
                           QString container = u"mp4"_s)
{
    YoutubeStreamInfo stream;
    stream.kind = kind;
    stream.itag = itag;
    stream.url = QUrl(u"https://media.example/"_s + QString::number(itag));
    stream.container = container;
    stream.sizeBytes = itag * 100;
    stream.bitrate = bitrate;
    stream.height = height;
    if (kind != Kind::audioOnly) {
        stream.qualityLabel = height ? QString::number(height) + u"p"_s : QString();
        stream.videoCodec = u"avc1.4d401e"_s;
    }
    if (kind != Kind::videoOnly)
        stream.audioCodec = u"mp4a.40.2"_s;
    return stream;
}

YoutubeStreamInfo audioOf(int itag, qint64 bitrate, std::optional<YoutubeAudioTrack> track,
                          QString container = u"mp4"_s, QString codec = u"mp4a.40.2"_s)
{
    YoutubeStreamInfo stream = streamOf(Kind::audioOnly, itag, 0, bitrate, container);
    stream.audioCodec = codec;
    stream.audioTrack = std::move(track);
    return stream;
}

struct OptionShape
{
    int height;
    Offline kind;
    int videoTag;
    bool recommended;

    bool operator==(const OptionShape &) const = default;
};

void PrintTo(const OptionShape &shape, std::ostream *out)
{
    *out << shape.height << (shape.kind == Offline::muxed ? " muxed " : " adaptive ")
         << shape.videoTag << (shape.recommended ? " recommended" : "");
}

QList<OptionShape> shapes(const QList<YoutubeOfflineVideoDownloadOption> &options)
{
    QList<OptionShape> result;
    for (const auto &option : options)
        result.append({option.height, option.kind, option.videoStreamTag, option.recommended});
    return result;
}

TEST(YoutubeOfflineOptions, FollowTheQualityRules)
{
    const YoutubeAudioTrack english{u"en.4"_s, false};
    YoutubeStreamManifest base;
    base.streams = {streamOf(Kind::muxed, 18, 360), streamOf(Kind::videoOnly, 134, 360),
                    streamOf(Kind::videoOnly, 136, 720), audioOf(140, 128, english)};
    YoutubeStreamManifest unlabeled = base;
    unlabeled.streams[3].audioTrack.reset();
    YoutubeStreamManifest twoFullHd;
    twoFullHd.streams = {streamOf(Kind::videoOnly, 137, 1080, 4000),
                         streamOf(Kind::videoOnly, 299, 1080, 2000), audioOf(140, 128, {})};
    YoutubeStreamManifest outOfRange;
    YoutubeStreamInfo unspecified = streamOf(Kind::videoOnly, 298, 720);
    unspecified.qualityLabel.clear();
    outOfRange.streams = {streamOf(Kind::videoOnly, 264, 1440), streamOf(Kind::videoOnly, 160, 144),
                          streamOf(Kind::muxed, 17, 144), unspecified, audioOf(140, 128, {})};
    YoutubeStreamManifest nothing;
    nothing.streams = {streamOf(Kind::videoOnly, 264, 1440), audioOf(140, 128, {})};

    struct Case
    {
        const char *name;
        YoutubeStreamManifest manifest;
        QStringList hints;
        QList<OptionShape> expected;
    };
    const QList<Case> cases{
        {"no hints, unlabelled audio",
         unlabeled,
         {},
         {{720, Offline::adaptive, 136, false}, {360, Offline::muxed, 18, true}}},
        {"a matching hint makes 360 adaptive",
         base,
         {u"en-US"_s},
         {{720, Offline::adaptive, 136, false}, {360, Offline::adaptive, 134, true}}},
        {"unmatched hints keep only muxed", base, {u"ja"_s}, {{360, Offline::muxed, 18, true}}},
        {"the last of two 1080p, the lower bitrate",
         twoFullHd,
         {},
         {{1080, Offline::adaptive, 299, true}}},
        {"1440 and 144 never, unlabelled 720 does",
         outOfRange,
         {},
         {{720, Offline::adaptive, 298, true}}},
        {"no qualifying stream", nothing, {}, {}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(shapes(buildYoutubeVideoDownloadOptions(u"vid"_s, entry.manifest, entry.hints)),
                  entry.expected);
    }

    const auto options = buildYoutubeVideoDownloadOptions(u"vid"_s, base, {u"en"_s});
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].estimatedSize, 13600 + 14000);
    EXPECT_EQ(options[0].audioStreamTag, 140);
    EXPECT_EQ(options[0].container, u"mp4"_s);
    EXPECT_EQ(options[0].audioCodec, u"mp4a.40.2"_s);
    EXPECT_EQ(options[0].languageHints, QStringList{u"en"_s});
}

TEST(YoutubeOfflineOptions, AudioSelectionAndLanguagePriority)
{
    const QStringList hints{u"en-US"_s, u"ja"_s};
    EXPECT_EQ(
        youtubeAudioLanguagePriority(audioOf(1, 1, YoutubeAudioTrack{u"ja.3"_s, false}), hints), 0);
    EXPECT_EQ(
        youtubeAudioLanguagePriority(audioOf(1, 1, YoutubeAudioTrack{u"EN_us.2"_s, false}), hints),
        0);
    EXPECT_EQ(
        youtubeAudioLanguagePriority(audioOf(1, 1, YoutubeAudioTrack{u"fr.1"_s, false}), hints),
        std::nullopt);
    EXPECT_EQ(youtubeAudioLanguagePriority(audioOf(1, 1, {}), hints), 1);
    EXPECT_EQ(youtubeAudioLanguagePriority(audioOf(1, 1, YoutubeAudioTrack{u"fr.1"_s, false}), {}),
              1);

    const auto select = [](QList<YoutubeStreamInfo> streams, QStringList hints) {
        const auto chosen = selectAdaptiveAudioStream(streams, hints);
        return chosen ? chosen->itag : 0;
    };
    // Without hints a non-default track is skipped even at the highest bitrate.
    EXPECT_EQ(select({audioOf(1, 300, YoutubeAudioTrack{u"de.1"_s, false}),
                      audioOf(2, 100, YoutubeAudioTrack{u"en.1"_s, true}), audioOf(3, 50, {})},
                     {}),
              2);
    // A hinted track before an unlabelled stream of a higher bitrate.
    EXPECT_EQ(select({audioOf(1, 256, {}), audioOf(2, 128, YoutubeAudioTrack{u"en.2"_s, false})},
                     {u"en"_s}),
              2);
    // WebM and Opus are never chosen.
    EXPECT_EQ(select({audioOf(1, 300, {}, u"webm"_s, u"opus"_s),
                      audioOf(2, 300, {}, u"mp4"_s, u"opus"_s)},
                     {}),
              0);
}

TEST(YoutubeOfflineAddress, WritesAndParsesTheQueueAddress)
{
    YoutubeOfflineVideoDownloadOption option;
    option.videoId = u"a b&c"_s;
    option.height = 720;
    option.kind = Offline::adaptive;
    EXPECT_EQ(option.toDownloadUrl(),
              u"youtube-offline://download?videoId=a%20b%26c&height=720&kind=adaptive"_s);
    option.languageHints = {u"en"_s, u"ja"_s};
    const QString url = option.toDownloadUrl();
    EXPECT_TRUE(url.endsWith(u"&language=en&language=ja"_s)) << url.toStdString();
    const auto parsed = YoutubeOfflineVideoDownloadRequest::tryParse(url);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (YoutubeOfflineVideoDownloadRequest{u"a b&c"_s, 720, {u"en"_s, u"ja"_s}}));

    const QList<std::pair<QString, bool>> cases{
        {u"youtube-offline://elsewhere?videoId=x&height=360&kind=muxed"_s, true},
        {u"youtube-offline://download?videoId=%20&height=360&kind=muxed"_s, false},
        {u"youtube-offline://download?height=360&kind=muxed"_s, false},
        {u"youtube-offline://download?videoId=x&height=high&kind=muxed"_s, false},
        {u"youtube-offline://download?videoId=x&kind=muxed"_s, false},
        {u"youtube-offline://download?videoId=x&height=360&kind=hls"_s, false},
        {u"bilibili-offline://download?videoId=x&height=360&kind=muxed"_s, false},
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(YoutubeOfflineVideoDownloadRequest::tryParse(text).has_value(), valid)
            << text.toStdString();
    EXPECT_TRUE(YoutubeOfflineVideoDownloadRequest::isEncodedUrl(u"youtube-offline://x"_s));
    EXPECT_FALSE(YoutubeOfflineVideoDownloadRequest::isEncodedUrl(u"https://youtube.com"_s));
}

TEST(YoutubeOfflineManifestCache, KeepsEightListingsForFiveMinutes)
{
    FakeClock clock;
    YoutubeOfflineManifestCache cache(clock);
    YoutubeDownloadPolicy policy;
    policy.audioClients = {u"ios"_s};
    policy.offlineVideoClients = {u"ios"_s};
    YoutubeOfflineManifestSelection selection;
    selection.profile.configName = u"ios"_s;

    cache.store(u"v"_s, {u"en"_s}, policy, selection);
    clock.advance(299s);
    const auto fresh = cache.take(u"v"_s, {u"en"_s}, policy);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->profile.configName, u"ios"_s);
    // Taken means gone.
    EXPECT_FALSE(cache.take(u"v"_s, {u"en"_s}, policy));

    cache.store(u"v"_s, {u"en"_s}, policy, selection);
    clock.advance(300s);
    EXPECT_FALSE(cache.take(u"v"_s, {u"en"_s}, policy));

    YoutubeDownloadPolicy other = policy;
    other.maxDownloadClients = 2;
    cache.store(u"v"_s, {u"en"_s}, policy, selection);
    EXPECT_FALSE(cache.take(u"v"_s, {u"en"_s}, other));
    cache.store(u"v"_s, {u"en"_s}, policy, selection);
    EXPECT_FALSE(cache.take(u"v"_s, {u"ja"_s}, policy));
    EXPECT_FALSE(cache.contains(u"v"_s));

    for (int index = 0; index < 9; ++index)
        cache.store(QString::number(index), {}, policy, selection);
    EXPECT_EQ(cache.size(), 8);
    EXPECT_FALSE(cache.contains(u"0"_s));
    EXPECT_TRUE(cache.contains(u"8"_s));
    // Storing a video again moves it to the newest place.
    cache.store(u"1"_s, {}, policy, selection);
    cache.store(u"9"_s, {}, policy, selection);
    EXPECT_TRUE(cache.contains(u"1"_s));
    EXPECT_FALSE(cache.contains(u"2"_s));
}

TEST(YoutubeOfflineMerge, CopiesBothPartsIntoOneFastStartMp4)
{
    EXPECT_EQ(youtubeOfflineVideoPartPath(u"/d/v.mp4"_s), u"/d/v.mp4.video"_s);
    EXPECT_EQ(youtubeOfflineAudioPartPath(u"/d/v.mp4"_s), u"/d/v.mp4.audio"_s);
    EXPECT_EQ(
        youtubeOfflineMergeArguments(u"a.video"_s, u"a.audio"_s, u"a.mp4"_s),
        (QStringList{u"-y"_s, u"-i"_s, u"a.video"_s, u"-i"_s, u"a.audio"_s, u"-c"_s, u"copy"_s,
                     u"-movflags"_s, u"+faststart"_s, u"-f"_s, u"mp4"_s, u"a.mp4"_s}));
}

} // namespace
} // namespace velmo
