#include "core/config/constant.h"
#include "core/config/environment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace velmo;

class ConstantTest : public ::testing::Test
{
protected:
    void install(const char *text)
    {
        EnvironmentStore::install(Environment::parse(QByteArray(text)));
    }
    void TearDown() override { EnvironmentStore::clear(); }
};

TEST_F(ConstantTest, ReadingBeforeTheFileIsLoadedFails)
{
    EnvironmentStore::clear();
    EXPECT_THROW(Constant::env(), EnvironmentNotInitializedError);
    EXPECT_THROW(getMediaUrl(QStringLiteral("a.mp3")), EnvironmentNotInitializedError);
    EXPECT_FALSE(Constant::apiUrl().isEmpty()); // fixed at build time, not from the file
}

TEST_F(ConstantTest, MissingKeysGiveTheirDefaults)
{
    install("OTHER=1\n");
    EXPECT_EQ(Constant::env(), QStringLiteral("development"));
    EXPECT_TRUE(Constant::isDevelopment());
    EXPECT_EQ(Constant::version(), QStringLiteral("1.0.0"));
    EXPECT_EQ(Constant::cdnUrl(), QString());
    EXPECT_EQ(Constant::platformSupportImageUrl(), QStringLiteral("share/devices.png"));
    EXPECT_EQ(Constant::googleSignInServerClientId(), QString());
    EXPECT_EQ(Constant::googleSignInDesktopClientSecret(), QString());
    EXPECT_EQ(Constant::sentryDsn(), QString());
}

TEST_F(ConstantTest, FileValuesAndMalformedLines)
{
    install("# comment\n"
            "ENV=production\n"
            "VERSION=\"1.2.6+1\"\n"
            "this line is malformed\n"
            "=no key\n"
            "GOOGLE_SIGN_IN_SERVER_CLIENT_ID=server\n"
            "GOOGLE_SIGNIN_DESKTOP_CLIENT_ID=desktop\n"
            "SENTRY_DSN=https://0123456789abcdef0123456789abcdef@ingest.example/42\n");
    EXPECT_EQ(Constant::env(), QStringLiteral("production"));
    EXPECT_FALSE(Constant::isDevelopment());
    EXPECT_EQ(Constant::version(), QStringLiteral("1.2.6+1"));
    EXPECT_EQ(Constant::googleSignInServerClientId(), QStringLiteral("server"));
    EXPECT_EQ(Constant::googleSignInDesktopClientId(), QStringLiteral("desktop"));
    EXPECT_EQ(Constant::sentryDsn(),
              QStringLiteral("https://0123456789abcdef0123456789abcdef@ingest.example/42"));
    EXPECT_EQ(EnvironmentStore::get().size(), 5);
}

TEST_F(ConstantTest, MissingOrEmptyEnvironmentFileFailsToLoad)
{
    QTemporaryDir dir;
    EXPECT_THROW(Environment::load(dir.filePath(QStringLiteral(".env"))), EnvironmentError);
    QFile empty(dir.filePath(QStringLiteral("empty.env")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("  \n");
    empty.close();
    EXPECT_THROW(Environment::load(empty.fileName()), EnvironmentError);
}

TEST_F(ConstantTest, MediaAddresses)
{
    install("ALI_CDN_URL=https://cdn.example.org\n");
    QTemporaryDir dir;
    const QString localFile = dir.filePath(QStringLiteral("clip.mp3"));
    QFile file(localFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missingAbsolute = dir.filePath(QStringLiteral("missing.mp3"));

    struct Case
    {
        std::optional<QString> path;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("https://x.org/a.mp3"), QStringLiteral("https://x.org/a.mp3")},
        {QStringLiteral("http://x.org/a.mp3"), QStringLiteral("http://x.org/a.mp3")},
        {QStringLiteral("file:///tmp/a.mp3"), QStringLiteral("file:///tmp/a.mp3")},
        {localFile, localFile},
        {missingAbsolute, QStringLiteral("https://cdn.example.org/") + missingAbsolute.mid(1)},
        {QStringLiteral("audio/a.mp3"), QStringLiteral("https://cdn.example.org/audio/a.mp3")},
        {QStringLiteral("/audio/a.mp3"), QStringLiteral("https://cdn.example.org/audio/a.mp3")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getMediaUrl(c.path), c.expected)
            << c.path.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_EQ(getAudioUrl(std::nullopt), QString());
    EXPECT_EQ(getAudioUrl(QStringLiteral("a.mp3")),
              QStringLiteral("https://cdn.example.org/a.mp3"));
}

TEST_F(ConstantTest, ImageAddresses)
{
    install("ALI_CDN_URL=\n");
    EXPECT_EQ(getImageUrl(QString()), QString());
    EXPECT_EQ(getImageUrl(QStringLiteral("covers/a.png")),
              QStringLiteral("/covers/a.png?x-oss-process=image/format,webp"));
    EXPECT_EQ(getImageUrl(QStringLiteral("/covers/a.png")),
              QStringLiteral("//covers/a.png?x-oss-process=image/format,webp"));

    const struct
    {
        const char *in;
        const char *out;
    } thumbs[] = {
        {"https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg",
         "https://i.ytimg.com/vi/dQw4w9WgXcQ/mqdefault.jpg"},
        {"http://img.youtube.com/vi/dQw4w9WgXcQ/default.jpg",
         "http://img.youtube.com/vi/dQw4w9WgXcQ/mqdefault.jpg"},
        {"https://i9.ytimg.com/vi/a_b-c123456/sddefault.jpg",
         "https://i9.ytimg.com/vi/a_b-c123456/mqdefault.jpg"},
        {"https://i.ytimg.com/vi/dQw4w9WgXcQ/maxresdefault.jpg",
         "https://i.ytimg.com/vi/dQw4w9WgXcQ/maxresdefault.jpg"},
        {"https://i.ytimg.com/vi/short/hqdefault.jpg",
         "https://i.ytimg.com/vi/short/hqdefault.jpg"},
        {"https://example.org/vi/dQw4w9WgXcQ/hqdefault.jpg",
         "https://example.org/vi/dQw4w9WgXcQ/hqdefault.jpg"},
    };
    for (const auto &t : thumbs)
        EXPECT_EQ(getImageUrl(QString::fromLatin1(t.in)), QString::fromLatin1(t.out)) << t.in;
}

TEST_F(ConstantTest, ChangelogAddressByLanguage)
{
    install("OFFICIAL_WEBSITE_URL=https://site.example.org:8443/about?x=1#top\n");
    EXPECT_EQ(Constant::changelogUrlForLanguageCode(QStringLiteral("zh")),
              QStringLiteral("https://site.example.org:8443/changelog?x=1#top"));
    EXPECT_EQ(Constant::changelogUrlForLanguageCode(QStringLiteral("zh-Hant")),
              QStringLiteral("https://site.example.org:8443/en/changelog?x=1#top"));
    EXPECT_EQ(Constant::changelogUrlForLanguageCode(QStringLiteral("en")),
              QStringLiteral("https://site.example.org:8443/en/changelog?x=1#top"));
}
