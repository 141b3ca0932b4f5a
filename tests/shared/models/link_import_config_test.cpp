#include "model_test_support.h"
#include "shared/models/cloud_drive/baidu_netdisk_playback.h"
#include "shared/models/config/link_import_config.h"
#include "shared/models/config/youtube_download_policy.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

DouyinImportPlaybook playbook(const char *text)
{
    return DouyinImportPlaybook::fromJson(parseJson(text));
}

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

QByteArray policyText(const char *fields)
{
    return QByteArray(
               R"({"schemaVersion":1,"audioClients":["ios","android"],"offlineVideoClients":["tv"],)") +
           fields + QByteArray("}");
}

YoutubeDownloadPolicy policy(const char *fields)
{
    return YoutubeDownloadPolicy::fromJson(json::parse(policyText(fields)));
}

} // namespace

TEST(LinkImportConfig, ServerConfigurationWithHeadersAndPlaybook)
{
    const LinkImportConfig config = readJson<LinkImportConfig>(
        R"({"importableChannelTypes":["douyinCollection","youtubePlaylist"],"importableSingleTypes":["douyin","tiktok","bilibili","douyin"],)"
        R"("configRevision":7.8,"shortVideoExecution":{"douyin":"server-first","tiktok":3,"xiaohongshu":"device-first"},)"
        R"("disabledImportTypes":["tiktok",5,null],"bilibiliHeaders":{"pageRequestHeaders":{"Referer":"https://www.bilibili.com/","X-Count":2},)"
        R"("mediaRequestHeaders":"none"},"douyinHeaders":[],"douyinPlaybook":{"maxDetailAttempts":4.7,"solveWaf":false},)"
        R"("xiaohongshuHeaders":{"pcPageRequestHeaders":{"User-Agent":"pc"},"mobilePageRequestHeaders":{"User-Agent":"mobile"}}})");
    EXPECT_EQ(config.importableSingleTypes.size(), 4);
    EXPECT_EQ(config.configRevision, 7);
    EXPECT_EQ(config.shortVideoExecution, (StringMap{{text("douyin"), text("server-first")},
                                                     {text("xiaohongshu"), text("device-first")}}));
    EXPECT_EQ(config.disabledImportTypes, QStringList{text("tiktok")});
    ASSERT_TRUE(config.bilibiliHeaders);
    EXPECT_EQ(config.bilibiliHeaders->pageRequestHeaders,
              (StringMap{{text("Referer"), text("https://www.bilibili.com/")}}));
    EXPECT_TRUE(config.bilibiliHeaders->mediaRequestHeaders.isEmpty());
    EXPECT_FALSE(config.douyinHeaders || config.tiktokHeaders);
    EXPECT_EQ(config.douyinPlaybook.maxDetailAttempts, 4);
    EXPECT_FALSE(config.douyinPlaybook.solveWaf);
    EXPECT_EQ(config.douyinPlaybook.warmupUrl, DouyinImportPlaybook::defaultWarmupUrl());
    ASSERT_TRUE(config.xiaohongshuHeaders);
    EXPECT_EQ(config.xiaohongshuHeaders->mobilePageRequestHeaders.value(text("User-Agent")),
              text("mobile"));
    EXPECT_TRUE(config.xiaohongshuHeaders->mediaRequestHeaders.isEmpty());

    // Disabled wins over both lists; the lists compare exactly.
    EXPECT_FALSE(config.allowsImportType(text("tiktok")));
    EXPECT_TRUE(config.allowsImportType(text("douyin")));
    EXPECT_TRUE(config.allowsImportType(text("youtubePlaylist")));
    EXPECT_FALSE(config.allowsImportType(text("Douyin")));
    EXPECT_FALSE(config.allowsImportType(text("xiaohongshu")));
}

TEST(LinkImportConfig, EmptyConfigurationAllowsNothing)
{
    const LinkImportConfig none;
    const LinkImportConfig read =
        readJson<LinkImportConfig>(R"({"importableSingleTypes":null,"configRevision":null,)"
                                   R"("shortVideoExecution":"server-first","douyinPlaybook":"x"})");
    for (const LinkImportConfig *config : {&none, &read}) {
        EXPECT_EQ(config->configRevision, 1);
        EXPECT_FALSE(config->shortVideoExecution);
        EXPECT_TRUE(config->disabledImportTypes.isEmpty());
        EXPECT_FALSE(config->allowsImportType(text("douyin")));
        EXPECT_EQ(config->douyinPlaybook.retryDelayMs, (QList<qint64>{800, 2000}));
        EXPECT_EQ(config->douyinPlaybook.ttwidRegisterBody.size(), 7u);
    }
    // The fallback playbook is complete.
    const DouyinImportPlaybook builtIn = DouyinImportPlaybook::builtIn();
    for (const QString &url : {builtIn.warmupUrl, builtIn.ttwidRegisterUrl, builtIn.detailReferer})
        EXPECT_TRUE(DouyinImportPlaybook::isTrustedUrl(url)) << url.toStdString();
    EXPECT_EQ(builtIn.maxDetailAttempts, 3);
    EXPECT_TRUE(builtIn.solveWaf);
    EXPECT_EQ(builtIn.acChallengeStrategy, text("legacy"));
    EXPECT_TRUE(
        builtIn.pcWebUserAgent.startsWith(text("Mozilla/5.0 (Windows NT 10.0; Win64; x64)")));
}

TEST(DouyinImportPlaybook, OnlyTrustedHttpsAddressesAreTaken)
{
    const struct
    {
        const char *url;
        bool trusted;
    } cases[] = {
        {"https://www.douyin.com/discover", true},
        {"https://douyin.com", true},
        {"HTTPS://www.douyin.com/", true},
        {"https://WWW.IesDouyin.com/share/video/1", true},
        {"https://ttwid.bytedance.com/ttwid/union/register/", true},
        {"https://a.b.ixigua.com/", true},
        {"http://www.douyin.com/", false},
        {"https://notdouyin.com/", false},
        {"https://douyin.com.example.net/", false},
        {"https://douyin.com@example.net/", false},
        {"https://example.net/?next=https://www.douyin.com/", false},
        {"ftp://www.douyin.com/", false},
        {"//www.douyin.com/", false},
        {" https://www.douyin.com/", false},
        {"https:///douyin.com", false},
        {"not a url", false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.url);
        EXPECT_EQ(DouyinImportPlaybook::isTrustedUrl(text(entry.url)), entry.trusted);
        const QByteArray json = QByteArray(R"({"warmupUrl":")") + entry.url +
                                R"(","detailReferer":")" + entry.url + R"(","ttwidRegisterUrl":")" +
                                entry.url + R"("})";
        const DouyinImportPlaybook read = DouyinImportPlaybook::fromJson(json::parse(json));
        EXPECT_EQ(read.warmupUrl,
                  entry.trusted ? text(entry.url) : DouyinImportPlaybook::defaultWarmupUrl());
        EXPECT_EQ(read.detailReferer,
                  entry.trusted ? text(entry.url) : DouyinImportPlaybook::defaultDetailReferer());
        EXPECT_EQ(read.ttwidRegisterUrl, entry.trusted
                                             ? text(entry.url)
                                             : DouyinImportPlaybook::defaultTtwidRegisterUrl());
    }
    EXPECT_EQ(playbook(R"({"warmupUrl":42})").warmupUrl, DouyinImportPlaybook::defaultWarmupUrl());
}

TEST(DouyinImportPlaybook, ClampsAndDefaults)
{
    const auto attempts = [](const char *value) {
        return playbook((std::string(R"({"maxDetailAttempts":)") + value + "}").c_str())
            .maxDetailAttempts;
    };
    EXPECT_EQ(attempts("0"), 3);
    EXPECT_EQ(attempts("9"), 3);
    EXPECT_EQ(attempts("4.7"), 4);
    EXPECT_EQ(attempts("1"), 1);
    EXPECT_EQ(attempts("5.9"), 5);
    EXPECT_EQ(attempts("0.9"), 3);
    EXPECT_EQ(attempts("\"2\""), 3);
    EXPECT_EQ(attempts("1e300"), 3);

    const auto delays = [](const char *value) {
        return playbook((std::string(R"({"retryDelayMs":)") + value + "}").c_str()).retryDelayMs;
    };
    EXPECT_EQ(delays("[100,-5,20000,300,400,500,600]"), (QList<qint64>{100, 300, 400, 500}));
    EXPECT_EQ(delays("[]"), (QList<qint64>{800, 2000}));
    EXPECT_EQ(delays("[-1,10001]"), (QList<qint64>{800, 2000}));
    EXPECT_EQ(delays(R"([0,"50",10000.9,null])"), (QList<qint64>{0, 10000}));
    EXPECT_EQ(delays("150"), (QList<qint64>{800, 2000}));

    const QString builtInAgent = DouyinImportPlaybook::defaultPcWebUserAgent();
    const auto agent = [](const QString &value) {
        json::Object object;
        object["pcWebUserAgent"] = json::fromQString(value);
        return DouyinImportPlaybook::fromJson(json::Value(object)).pcWebUserAgent;
    };
    EXPECT_EQ(agent(QString(512, QLatin1Char('a'))), QString(512, QLatin1Char('a')));
    EXPECT_EQ(agent(QString(513, QLatin1Char('a'))), builtInAgent);
    EXPECT_EQ(agent(text(" \t ")), builtInAgent);
    EXPECT_EQ(agent(text("  Custom/1.0  ")), text("Custom/1.0"));

    EXPECT_TRUE(playbook(R"({"solveWaf":"false"})").solveWaf);
    EXPECT_TRUE(playbook(R"({"solveWaf":null})").solveWaf);
    EXPECT_TRUE(playbook(R"({"solveWaf":0})").solveWaf);
    EXPECT_FALSE(playbook(R"({"solveWaf":false})").solveWaf);

    EXPECT_EQ(playbook(R"({"acChallengeStrategy":"fresh_signed_detail"})").acChallengeStrategy,
              text("fresh_signed_detail"));
    EXPECT_EQ(playbook(R"({"acChallengeStrategy":"Fresh_Signed_Detail"})").acChallengeStrategy,
              text("legacy"));

    const DouyinImportPlaybook body = playbook(R"({"ttwidRegisterBody":{"region":"us","aid":1}})");
    EXPECT_EQ(json::toText(json::Value(body.ttwidRegisterBody)),
              QByteArray(R"({"region":"us","aid":1})"));
    EXPECT_EQ(playbook(R"({"ttwidRegisterBody":[1]})").ttwidRegisterBody,
              DouyinImportPlaybook::defaultTtwidRegisterBody());
}

TEST(LinkImportConfig, HeaderEntriesThatCouldAddARequestLineAreDropped)
{
    // Every place a server-given text becomes a request header: the header templates of the
    // sites, the desktop user agent of the Douyin import and the cloud drive's stream headers.
    // Written as JSON escapes.
    for (const char *bad : {R"(\r)", R"(\n)", R"(\r\n)", R"(\u0000)"}) {
        SCOPED_TRACE(bad);
        const std::string breaking = std::string("x") + bad + "Injected: 1";
        const std::string templates =
            R"({"pageRequestHeaders":{"Referer":"https://a.example/","X-Bad":")" + breaking +
            R"(","X-Bad)" + bad + R"(Name":"v","Accept":"*/*"}})";
        const LinkImportHeaderConfig headers = readJson<LinkImportHeaderConfig>(templates.c_str());
        EXPECT_EQ(headers.pageRequestHeaders,
                  (StringMap{{text("Referer"), text("https://a.example/")},
                             {text("Accept"), text("*/*")}}));
        const XiaohongshuLinkImportHeaderConfig xiaohongshu =
            readJson<XiaohongshuLinkImportHeaderConfig>(
                (R"({"mobilePageRequestHeaders":{"User-Agent":")" + breaking + R"("}})").c_str());
        EXPECT_TRUE(xiaohongshu.mobilePageRequestHeaders.isEmpty());

        EXPECT_EQ(
            playbook((R"({"pcWebUserAgent":"Custom/1.0)" + std::string(bad) + R"("})").c_str())
                .pcWebUserAgent,
            DouyinImportPlaybook::defaultPcWebUserAgent());

        const BaiduNetdiskPlaybackStream stream = BaiduNetdiskPlaybackStream::fromJson(parseJson(
            (R"({"streamUrl":"https://pan.example.com/m3u8","httpHeaders":{"User-Agent":")" +
             breaking + R"(","X-)" + bad + R"(":"v","Referer":"https://pan.example.com/"}})")
                .c_str()));
        EXPECT_EQ(stream.httpHeaders(),
                  (StringMap{{text("Referer"), text("https://pan.example.com/")}}));
    }
}

TEST(YoutubeDownloadPolicy, ReadsAValidPolicy)
{
    const YoutubeDownloadPolicy read = YoutubeDownloadPolicy::fromJson(parseJson(
        R"({"schemaVersion":1,"audioClients":["ios","ios","tv","futureClient"],"offlineVideoClients":["androidVr","mweb"],)"
        R"("maxDownloadClients":2,"blockedStreamTags":[18,18,22],"comment":"ignored"})"));
    EXPECT_EQ(read.audioClients, (QStringList{text("ios"), text("tv"), text("futureClient")}));
    EXPECT_EQ(read.offlineVideoClients, (QStringList{text("androidVr"), text("mweb")}));
    EXPECT_EQ(read.maxDownloadClients, 2);
    EXPECT_EQ(read.blockedStreamTags, (QList<qint64>{18, 22}));

    EXPECT_TRUE(policy(R"("maxDownloadClients":1)").blockedStreamTags.isEmpty());
    EXPECT_TRUE(
        policy(R"("maxDownloadClients":1,"blockedStreamTags":null)").blockedStreamTags.isEmpty());
    EXPECT_EQ(policy(R"("maxDownloadClients":7)").maxDownloadClients, 3);
    EXPECT_EQ(policy(R"("maxDownloadClients":0)").maxDownloadClients, 1);
    EXPECT_EQ(policy(R"("maxDownloadClients":-2)").maxDownloadClients, 1);
    EXPECT_EQ(policy(R"("maxDownloadClients":18446744073709551615)").maxDownloadClients, 3);

    QByteArray tags;
    for (int i = 0; i < 64; ++i)
        tags += (i ? "," : "") + QByteArray::number(i % 10);
    EXPECT_EQ(
        policy(
            QByteArray(R"("maxDownloadClients":2,"blockedStreamTags":[)" + tags + "]").constData())
            .blockedStreamTags.size(),
        10);
    EXPECT_EQ(policy(R"("maxDownloadClients":2,"blockedStreamTags":[0,10000])").blockedStreamTags,
              (QList<qint64>{0, 10000}));
}

TEST(YoutubeDownloadPolicy, RejectsAPolicyThatBreaksARule)
{
    const char *const unsupported = "Unsupported YouTube download policy";
    const char *const limits = "Invalid YouTube download limits";
    QByteArray tags65;
    for (int i = 0; i < 65; ++i)
        tags65 += (i ? "," : "") + QByteArray::number(i % 3);
    const QByteArray tooMany = policyText(
        QByteArray(R"("maxDownloadClients":2,"blockedStreamTags":[)" + tags65 + "]").constData());

    const auto reads = [](QByteArray text) {
        return [text] { (void)YoutubeDownloadPolicy::fromJson(json::parse(text)); };
    };
    const auto withFields = [&reads](const char *fields) { return reads(policyText(fields)); };
    expectEachFails({
        {"schema 2",
         reads(
             R"({"schemaVersion":2,"audioClients":["ios"],"offlineVideoClients":["tv"],"maxDownloadClients":2})"),
         Failure::format, unsupported},
        {"no schema",
         reads(R"({"audioClients":["ios"],"offlineVideoClients":["tv"],"maxDownloadClients":2})"),
         Failure::format, unsupported},
        {"schema as text",
         reads(
             R"({"schemaVersion":"1","audioClients":["ios"],"offlineVideoClients":["tv"],"maxDownloadClients":2})"),
         Failure::format, unsupported},
        {"not an object", reads("[1]"), Failure::format, unsupported},
        {"fractional limit", withFields(R"("maxDownloadClients":2.5)"), Failure::format, limits},
        {"whole real limit", withFields(R"("maxDownloadClients":2.0)"), Failure::format, limits},
        {"limit as text", withFields(R"("maxDownloadClients":"2")"), Failure::format, limits},
        {"no limit", withFields(R"("blockedStreamTags":[])"), Failure::format, limits},
        {"tag 10001", withFields(R"("maxDownloadClients":2,"blockedStreamTags":[10001])"),
         Failure::format, limits},
        {"tag -1", withFields(R"("maxDownloadClients":2,"blockedStreamTags":[-1])"),
         Failure::format, limits},
        {"tag as text", withFields(R"("maxDownloadClients":2,"blockedStreamTags":["18"])"),
         Failure::format, limits},
        {"tags as an object", withFields(R"("maxDownloadClients":2,"blockedStreamTags":{})"),
         Failure::format, limits},
        {"65 tags", reads(tooMany), Failure::format, limits},
        {"empty audio clients",
         reads(
             R"({"schemaVersion":1,"audioClients":[],"offlineVideoClients":["tv"],"maxDownloadClients":2})"),
         Failure::format, "Invalid audioClients"},
        {"number among audio clients",
         reads(
             R"({"schemaVersion":1,"audioClients":["ios",3],"offlineVideoClients":["tv"],"maxDownloadClients":2})"),
         Failure::format, "Invalid audioClients"},
        {"no offline clients",
         reads(R"({"schemaVersion":1,"audioClients":["ios"],"maxDownloadClients":2})"),
         Failure::format, "Invalid offlineVideoClients"},
        {"limits and clients both bad",
         reads(R"({"schemaVersion":1,"audioClients":[],"maxDownloadClients":"x"})"),
         Failure::format, limits},
    });
    try {
        policy(R"("maxDownloadClients":null)");
        FAIL() << "read did not fail";
    } catch (const json::FormatError &error) {
        EXPECT_STREQ(error.what(), limits);
    }
}

TEST(LinkImportConfig, BadInputs)
{
    expectEachFails({
        {"number among single types",
         reading<LinkImportConfig>(R"({"importableSingleTypes":["douyin",1]})"), Failure::type},
        {"channel types as text",
         reading<LinkImportConfig>(R"({"importableChannelTypes":"douyin"})"), Failure::type},
        {"revision as text", reading<LinkImportConfig>(R"({"configRevision":"2"})"), Failure::type},
        {"disabled types as text", reading<LinkImportConfig>(R"({"disabledImportTypes":"tiktok"})"),
         Failure::type},
        {"disabled types as an object", reading<LinkImportConfig>(R"({"disabledImportTypes":{}})"),
         Failure::type},
        {"not an object", reading<LinkImportConfig>("[]"), Failure::type},
    });
}
