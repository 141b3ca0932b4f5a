#include "model_test_support.h"

#include "shared/models/link_import/link_import_response.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

LinkImportResponse response(const char *rest = "}")
{
    const QByteArray text =
        QByteArray(
            R"({"platform":"douyin","sourceUrl":"https://v.example.com/s/1","mediaUrl":"https://cdn.example.com/a.mp4",)"
            R"("title":"Clip","mediaType":"video")") +
        QByteArray(rest);
    return LinkImportResponse::fromJson(json::parse(text));
}

PlaybackCandidate candidate(const char *url, const char *purpose = "playback",
                            std::optional<StringMap> headers = std::nullopt)
{
    return {QString::fromUtf8(url), QString::fromUtf8(purpose), std::move(headers), std::nullopt};
}

QStringList urlsOf(const QList<PlaybackCandidate> &candidates)
{
    QStringList urls;
    for (const PlaybackCandidate &entry : candidates)
        urls.append(entry.url);
    return urls;
}

// A response whose descriptor holds exactly these candidates.
LinkImportResponse withCandidates(QList<PlaybackCandidate> candidates, qint64 version = 1)
{
    LinkImportResponse result = response();
    result.playback = PlaybackDescriptor{version, 1, false, std::move(candidates)};
    return result;
}

} // namespace

TEST(LinkImport, ReadsDefaultsAndWritesTwelveKeys)
{
    const LinkImportResponse read = response(
        R"(,"pageIndex":2.7,"duration":12,"backupUrls":["https://b.example.com/a.mp4"],)"
        R"("mediaHeaders":{"Referer":"https://v.example.com"},"playback":{"candidates":[{"url":"https://c.example.com/x"}]}})");
    EXPECT_EQ(read.pageIndex, 2);
    EXPECT_EQ(read.duration, 12.0);
    EXPECT_FALSE(read.serverManaged);
    EXPECT_EQ(read.playback->version, 1);
    EXPECT_EQ(read.playback->candidates.at(0).purpose, QStringLiteral("playback"));

    const json::Object written = read.toJson();
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{"platform", "sourceUrl", "mediaUrl", "title", "mediaType",
                                        "serverManaged", "pageIndex", "cover", "lowMediaUrl",
                                        "description", "duration", "videoId"}));
    const LinkImportResponse again = LinkImportResponse::fromJson(json::Value(written));
    EXPECT_NE(again, read);
    EXPECT_TRUE(again.backupUrls.isEmpty());
    EXPECT_FALSE(again.mediaHeaders || again.playback);
    EXPECT_EQ(LinkImportResponse::fromJson(json::Value(response().toJson())), response());

    const PlaybackDescriptor descriptor = *read.playback;
    EXPECT_EQ(PlaybackDescriptor::fromJson(json::Value(descriptor.toJson())), descriptor);
    EXPECT_EQ(keysOf(descriptor.candidates.at(0).toJson()),
              (std::vector<std::string>{"url", "purpose", "headers", "expiresAt"}));
}

TEST(LinkImport, CandidatesComeFromTheDescriptorOrTheLegacyUrls)
{
    const LinkImportResponse legacy = response(
        R"(,"lowMediaUrl":"https://cdn.example.com/low.mp4","backupUrls":["https://b.example.com/a.mp4"],"mediaHeaders":{"Referer":"r"}})");
    EXPECT_EQ(urlsOf(legacy.playbackCandidates()),
              (QStringList{QStringLiteral("https://cdn.example.com/a.mp4"),
                           QStringLiteral("https://b.example.com/a.mp4")}));
    EXPECT_EQ(legacy.playbackCandidates().at(1).headers,
              (StringMap{{QStringLiteral("Referer"), QStringLiteral("r")}}));
    const QList<PlaybackCandidate> transcription = legacy.transcriptionCandidates();
    EXPECT_EQ(urlsOf(transcription),
              (QStringList{QStringLiteral("https://cdn.example.com/low.mp4"),
                           QStringLiteral("https://cdn.example.com/a.mp4")}));
    EXPECT_EQ(transcription.at(0).purpose, QStringLiteral("transcription"));

    // Only transcription candidates: playback falls back to the legacy addresses.
    const LinkImportResponse onlyTranscription =
        withCandidates({candidate("https://t.example.com/x", "transcription")});
    EXPECT_EQ(urlsOf(onlyTranscription.playbackCandidates()),
              QStringList{QStringLiteral("https://cdn.example.com/a.mp4")});
    EXPECT_EQ(urlsOf(onlyTranscription.transcriptionCandidates()),
              QStringList{QStringLiteral("https://t.example.com/x")});

    const LinkImportResponse versionTwo = withCandidates({candidate("https://p.example.com/x")}, 2);
    EXPECT_EQ(urlsOf(versionTwo.playbackCandidates()),
              QStringList{QStringLiteral("https://cdn.example.com/a.mp4")});

    // A purpose in capitals matches neither purpose.
    const LinkImportResponse capitals =
        withCandidates({candidate("https://p.example.com/x", "PLAYBACK")});
    EXPECT_EQ(urlsOf(capitals.playbackCandidates()),
              QStringList{QStringLiteral("https://cdn.example.com/a.mp4")});
}

TEST(LinkImport, CandidateAddressesAreValidated)
{
    const struct
    {
        const char *url;
        bool kept;
    } cases[] = {
        {"https://a.example.com/v.mp4", true},      {"http://a.example.com/v.mp4", true},
        {"HTTPS://A.example.com/v.mp4", true},      {"  https://a.example.com/spaced.mp4  ", true},
        {"ftp://a.example.com/v.mp4", false},       {"file:///C:/media/v.mp4", false},
        {"https:a.example.com/v.mp4", false},       {"/relative/v.mp4", false},
        {"http://a.example.com:port/v.mp4", false}, {"", false},
    };
    for (const auto &entry : cases) {
        const QList<PlaybackCandidate> kept =
            withCandidates({candidate(entry.url), candidate("https://fallback.example.com/f")})
                .playbackCandidates();
        EXPECT_EQ(kept.first().url == QString::fromUtf8(entry.url), entry.kept) << entry.url;
    }
    // Surrounding spaces stay in the address and make it a different candidate.
    const QList<PlaybackCandidate> spaced = withCandidates({candidate(" https://a.example.com/v "),
                                                            candidate("https://a.example.com/v")})
                                                .playbackCandidates();
    EXPECT_EQ(spaced.size(), 2);
    EXPECT_EQ(spaced.first().url, QStringLiteral(" https://a.example.com/v "));
}

TEST(LinkImport, DuplicatesAndCookiesOverPlainHttp)
{
    const StringMap headers{{QStringLiteral("Referer"), QStringLiteral("r")},
                            {QStringLiteral("User-Agent"), QStringLiteral("ua")}};
    const StringMap sameOtherCase{{QStringLiteral("user-agent"), QStringLiteral(" ua ")},
                                  {QStringLiteral("REFERER"), QStringLiteral("r")}};
    const StringMap otherValue{{QStringLiteral("Referer"), QStringLiteral("other")}};
    const QList<PlaybackCandidate> kept =
        withCandidates({candidate("https://a.example.com/v", "playback", headers),
                        candidate("https://a.example.com/v", "playback", sameOtherCase),
                        candidate("https://a.example.com/v", "playback", otherValue)})
            .playbackCandidates();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(0).headers, headers);
    EXPECT_EQ(kept.at(1).headers, otherValue);

    const StringMap cookie{{QStringLiteral(" Cookie "), QStringLiteral("sid=1")}};
    EXPECT_TRUE(withCandidates({candidate("http://a.example.com/v", "playback", cookie)})
                    .playbackCandidates()
                    .at(0)
                    .url.contains(QStringLiteral("cdn.example.com")));
    EXPECT_EQ(withCandidates({candidate("https://a.example.com/v", "playback", cookie)})
                  .playbackCandidates()
                  .at(0)
                  .headers,
              (StringMap{{QStringLiteral("Cookie"), QStringLiteral("sid=1")}}));

    // Blocked names go in any letter case; the candidate stays, with no headers left.
    const StringMap blocked{{QStringLiteral("HOST"), QStringLiteral("h")},
                            {QStringLiteral("Range"), QStringLiteral("bytes=0-")},
                            {QStringLiteral("authorization"), QStringLiteral("Bearer x")}};
    const QList<PlaybackCandidate> stripped =
        withCandidates({candidate("http://a.example.com/v", "playback", blocked)})
            .playbackCandidates();
    EXPECT_EQ(stripped.at(0).url, QStringLiteral("http://a.example.com/v"));
    EXPECT_FALSE(stripped.at(0).headers.has_value());
}

TEST(LinkImport, HeaderFilterLimits)
{
    const auto filtered = [](const StringMap &headers) {
        return safePlaybackHeaders(headers).value_or(StringMap{});
    };
    const QString name64(64, QLatin1Char('n'));
    const QString value4096(4096, QLatin1Char('v'));

    const struct
    {
        const char *name;
        StringMap input;
        qsizetype kept;
    } cases[] = {
        {"name of 64", {{name64, QStringLiteral("v")}}, 1},
        {"name of 65", {{name64 + QLatin1Char('n'), QStringLiteral("v")}}, 0},
        {"value of 4096", {{QStringLiteral("X-A"), value4096}}, 1},
        {"value of 4097", {{QStringLiteral("X-A"), value4096 + QLatin1Char('v')}}, 0},
        {"measured after trimming",
         {{QStringLiteral("  X-A  "), QStringLiteral(" ") + value4096 + QStringLiteral(" ")}},
         1},
        {"empty value", {{QStringLiteral("X-A"), QStringLiteral("   ")}}, 0},
        {"CR in name", {{QStringLiteral("X\rA"), QStringLiteral("v")}}, 0},
        {"LF in value", {{QStringLiteral("X-A"), QStringLiteral("a\nb")}}, 0},
        {"NUL in value", {{QStringLiteral("X-A"), QStringLiteral("a") + QChar(0) + u'b'}}, 0},
        {"blocked names",
         {{QStringLiteral("Connection"), QStringLiteral("v")},
          {QStringLiteral("Content-Length"), QStringLiteral("1")},
          {QStringLiteral("Proxy-Authorization"), QStringLiteral("v")},
          {QStringLiteral("Set-Cookie"), QStringLiteral("v")},
          {QStringLiteral("Transfer-Encoding"), QStringLiteral("v")},
          {QStringLiteral("X-Ok"), QStringLiteral("v")}},
         1},
        // A character outside the basic plane counts two.
        {"value length counted in UTF-16",
         {{QStringLiteral("A"), QString(4095, QLatin1Char('v')) + QStringLiteral("\U0001F600")}},
         0},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(filtered(entry.input).size(), entry.kept) << entry.name;

    StringMap forty;
    for (int i = 0; i < 40; ++i)
        forty.insert(QStringLiteral("X-%1").arg(i), QStringLiteral("v"));
    const StringMap first32 = filtered(forty);
    EXPECT_EQ(first32.size(), 32);
    EXPECT_EQ(first32.entries().last().first, QStringLiteral("X-31"));

    // Four full headers reach 16,396 characters: the fourth ends the walk, and the small one
    // after it is not looked at.
    StringMap large;
    for (int i = 0; i < 4; ++i)
        large.insert(QStringLiteral("X-%1").arg(i), value4096);
    large.insert(QStringLiteral("X-small"), QStringLiteral("v"));
    const StringMap underTotal = filtered(large);
    EXPECT_EQ(underTotal.size(), 3);
    EXPECT_FALSE(underTotal.contains(QStringLiteral("X-small")));

    // Names equal after trimming: one header with the later value at the first one's place.
    const StringMap merged = filtered({{QStringLiteral("X-A"), QStringLiteral("1")},
                                       {QStringLiteral("X-B"), QStringLiteral("2")},
                                       {QStringLiteral(" X-A "), QStringLiteral("3")}});
    EXPECT_EQ(merged.entries(),
              (QList<StringMap::Entry>{{QStringLiteral("X-A"), QStringLiteral("3")},
                                       {QStringLiteral("X-B"), QStringLiteral("2")}}));
    EXPECT_FALSE(safePlaybackHeaders(StringMap{}).has_value());
}

TEST(LinkImport, RefreshableBySourceOfTheAddresses)
{
    EXPECT_TRUE(withCandidates({}).playback->version == 1 &&
                !withCandidates({}).isPlaybackRefreshable());
    LinkImportResponse refreshable = withCandidates({});
    refreshable.playback->refreshable = true;
    EXPECT_TRUE(refreshable.isPlaybackRefreshable());

    LinkImportResponse versionTwo = withCandidates({}, 2);
    versionTwo.platform = QStringLiteral("youtube");
    EXPECT_FALSE(versionTwo.isPlaybackRefreshable());
    versionTwo.serverManaged = true;
    EXPECT_TRUE(versionTwo.isPlaybackRefreshable());

    LinkImportResponse legacy = response();
    legacy.platform = QStringLiteral("  TikTok ");
    EXPECT_TRUE(legacy.isPlaybackRefreshable());
    legacy.platform = QStringLiteral("youtube");
    EXPECT_FALSE(legacy.isPlaybackRefreshable());
}

TEST(LinkImport, TextFormsMaskCredentialHeaders)
{
    LinkImportResponse withSecrets = response(
        R"(,"mediaHeaders":{"Cookie":"sid=secret-1","Referer":"https://v.example.com","X-Auth-Token":"secret-2"},)"
        R"("playback":{"candidates":[{"url":"https://c.example.com/x","headers":{"authorization":"Bearer secret-3"}}]}})");
    const QString text = withSecrets.toString();
    EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Cookie: <redacted>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Referer: https://v.example.com")));
    EXPECT_FALSE(
        withSecrets.playback->candidates.at(0).toString().contains(QStringLiteral("secret")));
    // The record itself keeps the values.
    EXPECT_EQ(withSecrets.mediaHeaders->value(QStringLiteral("Cookie")),
              QStringLiteral("sid=secret-1"));
}

TEST(LinkImport, BadInputs)
{
    expectEachFails({
        {"without title",
         reading<LinkImportResponse>(
             R"({"platform":"a","sourceUrl":"b","mediaUrl":"c","mediaType":"video"})"),
         Failure::type, "\"title\""},
        {"number in backupUrls",
         reading<LinkImportResponse>(
             R"({"platform":"a","sourceUrl":"b","mediaUrl":"c","title":"t","mediaType":"video","backupUrls":[1]})"),
         Failure::type},
        {"header value not text",
         reading<LinkImportResponse>(
             R"({"platform":"a","sourceUrl":"b","mediaUrl":"c","title":"t","mediaType":"video","mediaHeaders":{"A":1}})"),
         Failure::type},
        {"text for serverManaged",
         reading<LinkImportResponse>(
             R"({"platform":"a","sourceUrl":"b","mediaUrl":"c","title":"t","mediaType":"video","serverManaged":"true"})"),
         Failure::type},
        {"candidate without url",
         reading<PlaybackDescriptor>(R"({"candidates":[{"purpose":"playback"}]})"), Failure::type},
        {"descriptor as a list",
         reading<LinkImportResponse>(
             R"({"platform":"a","sourceUrl":"b","mediaUrl":"c","title":"t","mediaType":"video","playback":[]})"),
         Failure::type},
    });
}
