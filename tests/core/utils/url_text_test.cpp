// Links in pasted text, pasted web addresses, link shapes for analytics, CDN image paths, YouTube
// ids, the image proxy choice and the link-import kinds.

#include "core/config/constant.h"
#include "core/config/environment.h"
#include "core/utils/link_import_type.h"
#include "core/utils/url_text.h"

#include <gtest/gtest.h>

namespace velmo::url_text_test {
namespace {

std::optional<QString> maybe(const char *value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

TEST(PasteTest, FirstHttpRunInTheTrimmedText)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", nullptr},
        {"   ", nullptr},
        {"no link here", nullptr},
        {"https://a.b/c", "https://a.b/c"},
        {"  看这个 https://v.douyin.com/abc/ 复制打开", "https://v.douyin.com/abc/"},
        {"first http://x.y then https://z.w", "http://x.y"},
        {"HTTPS://UPPER.CASE/x", nullptr},
        {"https://a.b/c\u3000after", "https://a.b/c"},
        {"https://a.b/c\u00a0after", "https://a.b/c"},
        {"https://a.b/c\ufeffafter", "https://a.b/c"},
        {"x https://", nullptr},
        {"ftp://a.b", nullptr},
    };
    for (const auto &[input, expected] : cases) {
        const QString text = QString::fromUtf8(input);
        EXPECT_EQ(extractUrlFromPaste(text), maybe(expected)) << input;
        EXPECT_EQ(urlFromPasteOrTrim(text), expected ? QString::fromUtf8(expected) : text.trimmed())
            << input;
    }
}

TEST(PasteTest, PastedWebAddressIsCleanedOfSentencePunctuation)
{
    const std::pair<const char *, const char *> cases[] = {
        {"see https://example.com/a/b.html#top.", "https://example.com/a/b.html"},
        {"（https://example.com/page）", "https://example.com/page"},
        {"(https://en.wikipedia.org/wiki/Foo_(bar))", "https://en.wikipedia.org/wiki/Foo_(bar)"},
        {"https://example.com/x?q=1&r=2), then", "https://example.com/x?q=1&r=2"},
        {"链接：https://example.com/文章。", "https://example.com/%E6%96%87%E7%AB%A0"},
        {"HTTP://Example.com/Path!", "http://example.com/Path"},
        {"https://example.com/a...\"", "https://example.com/a"},
        {"https://user:pw@example.com/a", nullptr},
        {"https://", nullptr},
        {"https://?x", nullptr},
        {"mailto:a@b.c", nullptr},
        {"", nullptr},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(parsePastedHttpUrl(QString::fromUtf8(input)), maybe(expected)) << input;
}

TEST(LinkShapeTest, KeepsOnlyTheShapeOfPathAndQuery)
{
    const auto shape = [](const char *link) {
        return linkShapeForAnalytics(QString::fromUtf8(link));
    };
    EXPECT_EQ(shape("https://WWW.YouTube.com/watch?v=abc&t=12&v=d"),
              (LinkShape{QStringLiteral("www.youtube.com"), QStringLiteral("/watch"),
                         QStringLiteral("t,v")}));
    EXPECT_EQ(shape("http://x.com/user/12345/Post-Title/ab_cd/a-very-long-segment-name-here?"),
              (LinkShape{QStringLiteral("x.com"), QStringLiteral("/user/{num}/{id}/{id}/{id}"),
                         QString()}));
    EXPECT_EQ(shape("https://x.com"),
              (LinkShape{QStringLiteral("x.com"), QStringLiteral("/"), QString()}));
    EXPECT_EQ(shape("https://x.com//a//0/abcdefghijklmnopqrstu/abcdefghijklmnopqrst"),
              (LinkShape{QStringLiteral("x.com"),
                         QStringLiteral("/a/{num}/{id}/abcdefghijklmnopqrst"), QString()}));
    // Segments and keys longer than 32 characters are left out; at most twelve keys.
    const QString longPart(33, QLatin1Char('k'));
    const auto limited = linkShapeForAnalytics(
        QStringLiteral("https://x.com/a/") + longPart +
        QStringLiteral("?m=1&l=1&k=1&j=1&i=1&h=1&g=1&f=1&e=1&d=1&c=1&b=1&a=1&") + longPart +
        QStringLiteral("=1&=2"));
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->pathShape, QStringLiteral("/a"));
    EXPECT_EQ(limited->queryKeys, QStringLiteral("a,b,c,d,e,f,g,h,i,j,k,l"));
    EXPECT_EQ(shape("ftp://x.com/a"), std::nullopt);
    EXPECT_EQ(shape("x.com/a"), std::nullopt);
    EXPECT_EQ(shape("not a link"), std::nullopt);
    EXPECT_EQ(shape("https:///path"), std::nullopt);
}

class CdnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnvironmentStore::install(
            Environment::parse(QByteArray("ALI_CDN_URL=https://cdn.example.com\n")));
    }
    void TearDown() override { EnvironmentStore::clear(); }
};

TEST_F(CdnTest, WrapsStoredImagePathsOnTheCdn)
{
    ASSERT_EQ(Constant::cdnUrl(), QStringLiteral("https://cdn.example.com"));
    EXPECT_EQ(wrapUrl(QString()), QString());
    EXPECT_EQ(
        wrapUrl(QStringLiteral("covers/a.png")),
        QStringLiteral("https://cdn.example.com/covers/a.png?x-oss-process=image/format,webp"));
    EXPECT_EQ(wrapUrl(QStringLiteral("https://i.ytimg.com/vi/abcdefghijk/hqdefault.jpg")),
              QStringLiteral("https://i.ytimg.com/vi/abcdefghijk/hqdefault.jpg"));
    // Any text holding "http" stays as it is.
    EXPECT_EQ(wrapUrl(QStringLiteral("//host/http.png")), QStringLiteral("//host/http.png"));
}

TEST(YoutubeIdTest, FindsTheVideoIdOfYoutubeAddresses)
{
    const std::pair<const char *, const char *> cases[] = {
        {" dQw4w9WgXcQ ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42", "dQw4w9WgXcQ"},
        {"https://m.youtube.com/watch?feature=share&v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtu.be/dQw4w9WgXcQ?si=abc", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ?autoplay=1", "dQw4w9WgXcQ"},
        {"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/live/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://music.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"", nullptr},
        {"https://www.youtube.com/watch?v=short", nullptr},
        {"https://www.youtube.com/@channel", nullptr},
        {"https://notyoutube.com/watch?v=dQw4w9WgXcQ", nullptr},
        {"https://vimeo.com/dQw4w9WgXcQ", nullptr},
        {"dQw4w9WgXcQX", nullptr},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(youtubeVideoIdFromUrl(QString::fromUtf8(input)), maybe(expected)) << input;
}

TEST(AppImageProxyTest, ProxiesOtherHostsThanTheCdnWhenAllowed)
{
    const QString cdn = QStringLiteral("https://CDN.example.com/base");
    const QString other = QStringLiteral("https://images.other.org/a.jpg");
    const QString onCdn = QStringLiteral("https://cdn.EXAMPLE.com/a.jpg");
    EXPECT_TRUE(shouldProxyAppImage(other, false, true, cdn))
        << "the YouTube rule alone decides yes";
    EXPECT_FALSE(shouldProxyAppImage(other, false, false, cdn));
    EXPECT_TRUE(shouldProxyAppImage(other, true, false, cdn));
    EXPECT_FALSE(shouldProxyAppImage(onCdn, true, false, cdn));
    EXPECT_TRUE(shouldProxyAppImage(onCdn, true, false, QString()));
    EXPECT_FALSE(shouldProxyAppImage(QStringLiteral("covers/a.jpg"), true, false, cdn));
    EXPECT_FALSE(shouldProxyAppImage(QStringLiteral("file:///tmp/a.jpg"), true, false, cdn));
    EXPECT_FALSE(shouldProxyAppImage(QStringLiteral("https:///a.jpg"), true, false, cdn));
}

TEST(LinkImportTypeTest, NamesInDeclarationOrder)
{
    const char *names[] = {"bilibili",         "bilibiliCollectionOrVideo",
                           "applePodcast",     "applePodcastChannel",
                           "spotifyShow",      "spotifyEpisode",
                           "youtubeChannel",   "youtubePlaylist",
                           "youtube",          "rss",
                           "douyinCollection", "douyin",
                           "tiktok",           "xiaohongshu",
                           "serverMedia",      "other",
                           "webArticle"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        const auto type = static_cast<LinkImportType>(i);
        EXPECT_EQ(linkImportTypeName(type), QString::fromLatin1(names[i]));
        EXPECT_EQ(linkImportTypeFromName(QString::fromLatin1(names[i])), type);
    }
    EXPECT_EQ(linkImportTypeFromName(QStringLiteral("TikTok")), std::nullopt);
    EXPECT_EQ(linkImportTypeOfPlatform(QStringLiteral("TikTok")), LinkImportType::other);
    EXPECT_EQ(linkImportTypeOfPlatform(QString()), LinkImportType::other);
    EXPECT_EQ(linkImportTypeOfPlatform(QStringLiteral("douyinCollection")),
              LinkImportType::douyinCollection);
}

struct TargetCase
{
    const char *name;
    const char *url;
    LinkPlatformFacts facts;
    LinkImportType fallback;
    LinkImportTarget expected;
};

TEST(LinkImportTypeTest, TargetFromTheServersFacts)
{
    using T = LinkImportType;
    const QString page = QStringLiteral("https://blog.example.com/post/1");
    const TargetCase cases[] = {
        {"platform kind",
         "https://b23.tv/x",
         {QStringLiteral("bilibili"), {}, false, {}},
         T::webArticle,
         {T::bilibili, QStringLiteral("https://b23.tv/x")}},
        {"youtube with id",
         "https://youtu.be/dQw4w9WgXcQ?si=1",
         {QStringLiteral("youtube"), {}, false, QStringLiteral("dQw4w9WgXcQ")},
         T::webArticle,
         {T::youtube, QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")}},
        {"youtube without id",
         "https://youtube.com/x",
         {QStringLiteral("youtube"), {}, false, QString()},
         T::webArticle,
         {T::youtube, QStringLiteral("https://youtube.com/x")}},
        {"server media",
         "https://s.example/m",
         {QStringLiteral("tiktok"), QStringLiteral("media"), true, {}},
         T::webArticle,
         {T::serverMedia, QStringLiteral("https://s.example/m")}},
        {"server managed, not media",
         "not a url",
         {QStringLiteral("tiktok"), QStringLiteral("page"), true, {}},
         T::webArticle,
         {T::other, QStringLiteral("not a url")}},
        {"unknown platform, article fallback",
         "https://blog.example.com/post/1#c).",
         {QStringLiteral("blog"), {}, false, {}},
         T::webArticle,
         {T::webArticle, page}},
        {"empty platform, rss fallback",
         "https://feed.example.com/rss",
         {QString(), {}, false, {}},
         T::rss,
         {T::rss, QStringLiteral("https://feed.example.com/rss")}},
        {"empty platform, other fallback",
         "https://x.y",
         {QString(), {}, false, {}},
         T::other,
         {T::other, QStringLiteral("https://x.y")}},
        {"article fallback without an address",
         "plain words",
         {QString(), {}, false, {}},
         T::webArticle,
         {T::other, QStringLiteral("plain words")}},
    };
    for (const TargetCase &c : cases) {
        const LinkImportTarget target =
            linkImportTargetFromFacts(QString::fromUtf8(c.url), c.facts, c.fallback);
        EXPECT_EQ(target.type, c.expected.type) << c.name;
        EXPECT_EQ(target.url, c.expected.url) << c.name;
    }
}

} // namespace
} // namespace velmo::url_text_test
