// Audio-only and ranged CDN addresses: recognition on the CDN's host, the query rewrite that keeps
// every other piece byte for byte, the seconds format and the media path resolution.

#include "core/config/constant.h"
#include "core/config/environment.h"
#include "core/services/ali_cdn_audio_only_url.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Url = AliCdnAudioOnlyUrl;

class AliCdnAudioOnlyUrlTest : public ::testing::Test
{
protected:
    void SetUp() override { install("ALI_CDN_URL=https://cdn.example.com/base/\n"); }
    void TearDown() override { EnvironmentStore::clear(); }
    static void install(const char *text)
    {
        EnvironmentStore::install(Environment::parse(QByteArray(text)));
    }
};

TEST_F(AliCdnAudioOnlyUrlTest, RecognisesAudioOnlyMp4sOnTheCdnHost)
{
    const struct
    {
        const char *url;
        bool audioOnly;
    } cases[] = {
        {"https://cdn.example.com/v/a.mp4?ali_audio_only=1", true},
        {"http://CDN.Example.COM:8080/v/A.MP4?x=1&ali_audio_only=0&ali_audio_only=1", true},
        {"https://cdn.example.com/v/a.mp4?ali_audio_only=0", false},
        {"https://cdn.example.com/v/a.mp3?ali_audio_only=1", false},
        {"https://other.example.com/v/a.mp4?ali_audio_only=1", false},
        {"ftp://cdn.example.com/v/a.mp4?ali_audio_only=1", false},
        {"https://cdn.example.com/v/a.mp4", false},
        {"https://cdn.example.com/v/a.mp4?ali_audio_only=%E0", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Url::isAudioOnly(QString::fromUtf8(c.url)), c.audioOnly) << c.url;
}

TEST_F(AliCdnAudioOnlyUrlTest, SetsTheWindowAndKeepsTheOtherPiecesAsWritten)
{
    const QString plain = QStringLiteral("https://cdn.example.com/v/a.mp4?ali_audio_only=1");
    const struct
    {
        QString url;
        std::chrono::microseconds start;
        std::chrono::microseconds end;
        QString expected;
    } cases[] = {
        {plain, 1500ms, 4s, plain + QStringLiteral("&start=1.5&end=4")},
        // An earlier window goes, the other pieces keep their order and their exact text, and the
        // fragment stays last.
        {QStringLiteral("https://cdn.example.com/v/a.mp4?a=%7e+x&start=9&ali_audio_only=1&end=12&"
                        "b#t=1"),
         2s, 3s,
         QStringLiteral("https://cdn.example.com/v/a.mp4?a=%7e+x&ali_audio_only=1&b&start=2&end=3"
                        "#t=1")},
        // Removal compares decoded names: "st%61rt" is "start".
        {plain + QStringLiteral("&st%61rt=1"), 0s, 1s, plain + QStringLiteral("&start=0&end=1")},
        {plain, 5s, 4s, plain + QStringLiteral("&start=5")},
        {plain, -3s, 2s, plain + QStringLiteral("&start=0&end=2")},
        {plain, 12345600us, 20s, plain + QStringLiteral("&start=12.345&end=20")},
        // Not audio-only: unchanged, even with a window.
        {QStringLiteral("https://other.example.com/a.mp4?ali_audio_only=1&start=1"), 2s, 3s,
         QStringLiteral("https://other.example.com/a.mp4?ali_audio_only=1&start=1")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Url::withRange(c.url, c.start, c.end), c.expected) << c.url.toStdString();

    EXPECT_EQ(Url::withStart(plain + QStringLiteral("&end=9"), -1s),
              plain + QStringLiteral("&start=0"));
    EXPECT_EQ(Url::withStart(QStringLiteral("https://cdn.example.com/a.mp3?start=1"), 2s),
              QStringLiteral("https://cdn.example.com/a.mp3?start=1"));
}

TEST_F(AliCdnAudioOnlyUrlTest, RewritesQueriesOfAnyAddress)
{
    EXPECT_EQ(Url::rewriteQuery(QStringLiteral("https://cdn.example.com/a.mp4"),
                                {{QStringLiteral("ali_audio_only"), QStringLiteral("1")},
                                 {QStringLiteral("a b"), QStringLiteral("ü&")}},
                                {QStringLiteral("ali_audio_only")}),
              QStringLiteral("https://cdn.example.com/a.mp4?ali_audio_only=1&a+b=%C3%BC%26"));
    // A name that does not decode stays; names compare with their letter case.
    EXPECT_EQ(Url::rewriteQuery(QStringLiteral("x?%zz=1&Start=2&start=3"), {},
                                {QStringLiteral("start"), QStringLiteral("%zz")}),
              QStringLiteral("x?%zz=1&Start=2"));
}

TEST_F(AliCdnAudioOnlyUrlTest, FormatsSeconds)
{
    EXPECT_EQ(Url::formatSeconds(2s), QStringLiteral("2"));
    EXPECT_EQ(Url::formatSeconds(2500ms), QStringLiteral("2.5"));
    EXPECT_EQ(Url::formatSeconds(250ms), QStringLiteral("0.25"));
    EXPECT_EQ(Url::formatSeconds(1001ms), QStringLiteral("1.001"));
    EXPECT_EQ(Url::formatSeconds(12345600us), QStringLiteral("12.345"));
    EXPECT_EQ(Url::formatSeconds(999us), QStringLiteral("0"));
    EXPECT_EQ(Url::formatSeconds(0s), QStringLiteral("0"));
    EXPECT_EQ(Url::formatSeconds(75s), QStringLiteral("75"));
}

TEST_F(AliCdnAudioOnlyUrlTest, ResolvesMediaPaths)
{
    EXPECT_EQ(Url::resolveMediaUrl(QStringLiteral("//media/a.mp4 ")),
              QStringLiteral("https://cdn.example.com/base/media/a.mp4"));
    EXPECT_EQ(Url::resolveMediaUrl(QStringLiteral(" https://x.example/a.mp4")),
              QStringLiteral("https://x.example/a.mp4"));
    EXPECT_EQ(Url::resolveMediaUrl(QStringLiteral("file:///tmp/a.mp4")), std::nullopt);
    EXPECT_EQ(Url::resolveMediaUrl(QStringLiteral("ftp://x.example/a.mp4")), std::nullopt);
    EXPECT_EQ(Url::resolveMediaUrl(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(Url::resolveMediaUrl(std::nullopt), std::nullopt);
    EXPECT_FALSE(Url::isSupportedCdnMp4(std::nullopt));

    install("ALI_CDN_URL=\n");
    EXPECT_EQ(Url::resolveMediaUrl(QStringLiteral("media/a.mp4")), std::nullopt);
    EXPECT_FALSE(
        Url::isAudioOnly(QStringLiteral("https://cdn.example.com/a.mp4?ali_audio_only=1")));
}

} // namespace
} // namespace velmo
