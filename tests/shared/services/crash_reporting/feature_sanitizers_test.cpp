// The three feature sanitizers: each answers only its own report, keeps its allow-list and
// leaves everything else out.

#include "shared/services/crash_reporting/baidu_netdisk_failure_event.h"
#include "shared/services/crash_reporting/crash_event_reduction.h"
#include "shared/services/crash_reporting/media_relink_album_failure_event.h"
#include "shared/services/crash_reporting/web_article_failure_event.h"

#include "crash_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velmo;
using velmo::testing::eventThrowing;

namespace {

json::Object object(std::initializer_list<std::pair<std::string_view, json::Value>> members)
{
    json::Object result;
    for (const auto &[key, value] : members)
        result[key] = value;
    return result;
}

CrashStackFrame fullFrame(const QString &fileName)
{
    CrashStackFrame frame;
    frame.fileName = fileName;
    frame.absPath = QStringLiteral("C:\\Users\\mei\\src\\velmorakinto\\") + fileName;
    frame.function = QStringLiteral("velmo::BaiduNetdiskRepository::listFiles");
    frame.module = QStringLiteral("app");
    frame.package = QStringLiteral("velmorakinto");
    frame.lineNo = 120;
    frame.colNo = 7;
    frame.inApp = true;
    frame.native = false;
    frame.platform = QStringLiteral("native");
    frame.instructionAddr = QStringLiteral("0x7ff6a1b2c3d4");
    frame.contextLine = QStringLiteral("    auto token = m_session.token();");
    frame.vars = object({{"token", json::Value("secret-token")}});
    return frame;
}

// fullFrame as the reports keep it: no absolute path, module, package, source line or variables.
CrashStackFrame reducedFullFrame(const QString &reducedFileName)
{
    CrashStackFrame frame = fullFrame(reducedFileName);
    frame.absPath.reset();
    frame.module.reset();
    frame.package.reset();
    frame.contextLine.reset();
    frame.vars.reset();
    return frame;
}

CrashDebugImage fullImage()
{
    CrashDebugImage image;
    image.type = QStringLiteral("pe");
    image.imageAddr = QStringLiteral("0x7ff6a1000000");
    image.imageVmAddr = QStringLiteral("0x140000000");
    image.debugId = QStringLiteral("3249d99d-0c40-4931-8610-f4e4fb0b6936-1");
    image.imageSize = 4096000;
    image.uuid = QStringLiteral("3249d99d-0c40-4931-8610-f4e4fb0b6936");
    image.arch = QStringLiteral("x86_64");
    image.codeId = QStringLiteral("5AB380779000");
    image.debugFile = QStringLiteral("C:\\build\\app.pdb");
    image.codeFile = QStringLiteral("C:\\Program Files\\Velmorakinto\\data\\app.dll?v=2");
    image.name = QStringLiteral("app.dll");
    image.cpuType = 7;
    image.cpuSubtype = 3;
    return image;
}

// An event that carries a bit of everything, with the given message.
CrashEvent everythingEvent(const QString &message)
{
    CrashEvent event = eventThrowing(std::runtime_error("GET https://pan.example.com/?token=x"));
    event.eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
    event.timestamp = DateTime::fromMillisecondsSinceEpoch(1'767'600'000'000, true);
    event.level = CrashLevel::warning;
    event.platform = QStringLiteral("native");
    event.release = QStringLiteral("1.2.6+1");
    event.dist = QStringLiteral("1");
    event.environment = QStringLiteral("production");
    event.sdk = CrashSdk{QStringLiteral("velmorakinto"), QStringLiteral("1.2.6+1")};
    event.fingerprint = {QStringLiteral("{{ default }}"), message};
    event.user = CrashUser{QStringLiteral("u-42"), QStringLiteral("mei"),
                           QStringLiteral("mei@example.com"), QStringLiteral("{{auto}}")};
    event.message = CrashMessage{message, QStringLiteral("%s"), {QStringLiteral("x")}};
    event.contexts =
        object({{"app", json::Value(object({{"app_version", json::Value("1.2.6")}}))},
                {"device", json::Value(object({{"arch", json::Value("x86_64")}}))},
                {"os", json::Value(object({{"name", json::Value("Windows")}}))},
                {"culture", json::Value(object({{"locale", json::Value("zh_CN")}}))},
                {"web_article", json::Value(object({{"stage", json::Value("parse_epub")}}))},
                {"media_relink", json::Value(object({{"stage", json::Value("pick_video")}}))}});
    event.exceptions.first().module = QStringLiteral("app");
    event.exceptions.first().threadId = 7;
    event.exceptions.first().mechanism = object({{"type", json::Value("generic")}});
    event.exceptions.first().stackTrace =
        CrashStackTrace{{fullFrame(QStringLiteral("C:\\src\\app\\baidu_netdisk.cpp?x=1#L3")),
                         fullFrame(QStringLiteral("package:velmo/shared/step_runner.cpp#L9"))},
                        StringMap{{QStringLiteral("rip"), QStringLiteral("0x1")}}};
    event.request = CrashRequest{QStringLiteral("GET"),
                                 QStringLiteral("https://pan.example.com/"),
                                 QStringLiteral("code=1"),
                                 {},
                                 std::nullopt,
                                 std::nullopt};
    CrashBreadcrumb crumb;
    crumb.message = QStringLiteral("navigated to /baidu");
    event.breadcrumbs = {crumb};
    event.extra = object({{"path", json::Value("C:\\Users\\mei\\video.mp4")}});
    event.serverName = QStringLiteral("MEI-PC");
    event.transaction = QStringLiteral("/import");
    event.modules = StringMap{{QStringLiteral("qt"), QStringLiteral("6.4")}};
    event.debugImages = QList<CrashDebugImage>{fullImage()};
    return event;
}

CrashDebugImage reducedImage()
{
    CrashDebugImage image = fullImage();
    image.debugFile = QStringLiteral("app.pdb");
    image.codeFile = QStringLiteral("app.dll");
    image.name.reset();
    image.cpuType.reset();
    image.cpuSubtype.reset();
    return image;
}

CrashEvent identityOf(const CrashEvent &event)
{
    return crashEventIdentity(event);
}

} // namespace

TEST(BaiduNetdiskFailureEvent, KeepsOnlyTheAllowListedFieldsAndValues)
{
    CrashEvent event = everythingEvent(QLatin1String(kBaiduNetdiskFailureMessage));
    event.tags = StringMap{{QStringLiteral("stage"), QStringLiteral("files")},
                           {QStringLiteral("error_kind"), QStringLiteral("api")},
                           {QStringLiteral("api_reason"), QStringLiteral("serverError")},
                           {QStringLiteral("http_status"), QStringLiteral("502")},
                           {QStringLiteral("folder"), QStringLiteral("/我的资源")}};

    CrashEvent expected = identityOf(event);
    expected.message =
        CrashMessage{QStringLiteral("baidu_netdisk_initialization_failed"), std::nullopt, {}};
    expected.tags = StringMap{{QStringLiteral("feature"), QStringLiteral("baidu_netdisk")},
                              {QStringLiteral("stage"), QStringLiteral("files")},
                              {QStringLiteral("error_kind"), QStringLiteral("api")},
                              {QStringLiteral("api_reason"), QStringLiteral("serverError")},
                              {QStringLiteral("http_status"), QStringLiteral("502")}};
    expected.contexts = object({{"app", event.contexts.at("app")},
                                {"device", event.contexts.at("device")},
                                {"os", event.contexts.at("os")}});
    expected.user = CrashUser{QStringLiteral("u-42"), std::nullopt, std::nullopt, std::nullopt};
    expected.fingerprint = {QStringLiteral("baidu_netdisk_initialization_failed"),
                            QStringLiteral("baidu_netdisk"),
                            QStringLiteral("files"),
                            QStringLiteral("api"),
                            QStringLiteral("serverError"),
                            QStringLiteral("502")};
    expected.exceptions = {CrashException{
        QStringLiteral("BaiduNetdiskFailure"),
        QStringLiteral("baidu_netdisk_initialization_failed"), std::nullopt, std::nullopt,
        std::nullopt,
        CrashStackTrace{{reducedFullFrame(QStringLiteral("baidu_netdisk.cpp")),
                         reducedFullFrame(QStringLiteral("package:velmo/shared/step_runner.cpp"))},
                        StringMap()}}};
    expected.debugImages = QList<CrashDebugImage>{reducedImage()};

    EXPECT_EQ(sanitizeBaiduNetdiskFailureEvent(event), expected);
}

TEST(BaiduNetdiskFailureEvent, TagValuesOutsideTheListsAndOtherReportsAreLeftOut)
{
    struct Row
    {
        const char *label;
        StringMap tags;
        StringMap expectedTags;
    };
    const QString feature = QStringLiteral("feature");
    const QString drive = QStringLiteral("baidu_netdisk");
    const QString status = QStringLiteral("http_status");
    const Row rows[] = {
        {"status 99", {{status, QStringLiteral("99")}}, {{feature, drive}}},
        {"status 600", {{status, QStringLiteral("600")}}, {{feature, drive}}},
        {"status not a number", {{status, QStringLiteral("5xx")}}, {{feature, drive}}},
        {"status 100",
         {{status, QStringLiteral("100")}},
         {{feature, drive}, {status, QStringLiteral("100")}}},
        {"status 599",
         {{status, QStringLiteral("0599")}},
         {{feature, drive}, {status, QStringLiteral("599")}}},
        {"unknown stage and kind in another case",
         {{QStringLiteral("stage"), QStringLiteral("upload")},
          {QStringLiteral("error_kind"), QStringLiteral("API")}},
         {{feature, drive}}},
        {"no tags", {}, {{feature, drive}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        CrashEvent event;
        event.message = CrashMessage{QLatin1String(kBaiduNetdiskFailureMessage), std::nullopt, {}};
        event.tags = row.tags;
        const std::optional<CrashEvent> sanitized = sanitizeBaiduNetdiskFailureEvent(event);
        ASSERT_TRUE(sanitized.has_value());
        EXPECT_EQ(sanitized->tags, row.expectedTags);
        EXPECT_TRUE(sanitized->exceptions.isEmpty());
        EXPECT_FALSE(sanitized->user.has_value());
    }

    EXPECT_EQ(sanitizeBaiduNetdiskFailureEvent(everythingEvent(QStringLiteral("other"))),
              std::nullopt);
    EXPECT_EQ(sanitizeBaiduNetdiskFailureEvent(CrashEvent()), std::nullopt);
}

TEST(WebArticleFailureEvent, ReplacesTheErrorTextAndDropsUserRequestAndBreadcrumbs)
{
    CrashEvent event = everythingEvent(QLatin1String(kWebArticleFailureMessage));
    event.tags = StringMap{{QStringLiteral("feature"), QStringLiteral("web_article")},
                           {QStringLiteral("stage"), QStringLiteral("parse_epub")},
                           {QStringLiteral("transcript_id"), QStringLiteral("42")},
                           {QStringLiteral("url"), QStringLiteral("https://news.example.com/a")}};

    CrashEvent expected = identityOf(event);
    expected.fingerprint = event.fingerprint;
    expected.message = CrashMessage{QStringLiteral("web_article_client_failed"), std::nullopt, {}};
    expected.contexts = object({{"app", event.contexts.at("app")},
                                {"device", event.contexts.at("device")},
                                {"os", event.contexts.at("os")},
                                {"web_article", event.contexts.at("web_article")}});
    expected.tags = StringMap{{QStringLiteral("feature"), QStringLiteral("web_article")},
                              {QStringLiteral("stage"), QStringLiteral("parse_epub")},
                              {QStringLiteral("transcript_id"), QStringLiteral("42")}};
    expected.exceptions = {CrashException{
        QStringLiteral("std::runtime_error"), QStringLiteral("web_article_client_failed"),
        std::nullopt, std::nullopt, std::nullopt,
        CrashStackTrace{{reducedFullFrame(QStringLiteral("baidu_netdisk.cpp")),
                         reducedFullFrame(QStringLiteral("package:velmo/shared/step_runner.cpp"))},
                        std::nullopt}}};
    expected.debugImages = QList<CrashDebugImage>{reducedImage()};
    EXPECT_EQ(sanitizeWebArticleFailureEvent(event), expected);

    // Without a stack trace the exceptions stay, without one.
    CrashEvent bare = eventThrowing(std::runtime_error("/home/mei/article.epub: bad zip"));
    bare.message = CrashMessage{QLatin1String(kWebArticleFailureMessage), std::nullopt, {}};
    const std::optional<CrashEvent> reduced = sanitizeWebArticleFailureEvent(bare);
    ASSERT_TRUE(reduced.has_value());
    ASSERT_EQ(reduced->exceptions.size(), 1);
    EXPECT_EQ(reduced->exceptions.first().value, QStringLiteral("web_article_client_failed"));
    EXPECT_FALSE(reduced->exceptions.first().stackTrace.has_value());
    EXPECT_FALSE(reduced->debugImages.has_value());

    EXPECT_EQ(sanitizeWebArticleFailureEvent(everythingEvent(QStringLiteral("web_article"))),
              std::nullopt);
}

TEST(CrashEventReduction, CodePathsLoseTheirFoldersButLibraryAddressesStay)
{
    const std::pair<std::optional<QString>, std::optional<QString>> rows[] = {
        {QStringLiteral("C:\\Users\\me\\app\\lib\\main.so?x=1"), QStringLiteral("main.so")},
        {QStringLiteral("package:velmo/main.cpp#L3"), QStringLiteral("package:velmo/main.cpp")},
        {QStringLiteral("qrc:/qml/Main.qml"), QStringLiteral("qrc:/qml/Main.qml")},
        {QStringLiteral("file:///home/mei/src/a.cpp"), QStringLiteral("a.cpp")},
        {QStringLiteral("D:/build/app.pdb"), QStringLiteral("app.pdb")},
        {QStringLiteral("main.cpp"), QStringLiteral("main.cpp")},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[path, reduced] : rows)
        EXPECT_EQ(reducedCodePath(path), reduced)
            << path.value_or(QStringLiteral("<absent>")).toStdString();
}

TEST(MediaRelinkAlbumFailureEvent, KeepsItsContextTagsAndOnlyTheAlbumPickSteps)
{
    CrashEvent event = everythingEvent(QLatin1String(kMediaRelinkAlbumFailureMessage));
    event.tags = StringMap{
        {QStringLiteral("media_relink.error_code"), QStringLiteral("photo_access_denied")},
        {QStringLiteral("media_relink.stage"), QStringLiteral("pick_video")},
        {QStringLiteral("transcript"), QStringLiteral("Lecture 3")}};
    const DateTime at = DateTime::fromMillisecondsSinceEpoch(1'767'600'000'000, true);
    const auto crumb = [&](const QString &message) {
        CrashBreadcrumb breadcrumb;
        breadcrumb.timestamp = at;
        breadcrumb.category = QStringLiteral("log");
        breadcrumb.level = CrashLevel::info;
        breadcrumb.message = message;
        breadcrumb.data = object({{"path", json::Value("/home/mei")}});
        return breadcrumb;
    };
    const QString tag = QStringLiteral("[MediaRelink] ");
    event.breadcrumbs = {
        crumb(tag + QStringLiteral("media_relink_pick_album_start transcriptId=42")),
        crumb(tag +
              QStringLiteral(
                  "media_relink_pick_album_done transcriptId=42 mounted=true hasFiles=false")),
        crumb(
            tag +
            QStringLiteral(
                "media_relink_pick_album_error transcriptId=42 errorCode=photo_access.denied-1 x")),
        crumb(tag + QStringLiteral("media_relink_pick_album_error transcriptId=42 errorCode=") +
              QString(81, u'a')),
        crumb(
            tag +
            QStringLiteral(
                "media_relink_pick_album_done transcriptId=42 mounted=true hasFiles=false trailing")),
        crumb(tag + QStringLiteral(
                        "media_relink_pick_album_skip_no_path transcriptId=99999999999999999999")),
        crumb(QStringLiteral("media_relink_pick_album_start transcriptId=42")),
        crumb(tag + QStringLiteral("media_relink_pick_album_start transcriptId=42\n")),
    };

    const auto kept = [&](const char *step, json::Object data) {
        CrashBreadcrumb breadcrumb;
        breadcrumb.timestamp = at;
        breadcrumb.category = QStringLiteral("media_relink.album");
        breadcrumb.level = CrashLevel::debug;
        breadcrumb.message = QStringLiteral("media_relink_pick_album_") + QLatin1String(step);
        breadcrumb.data = std::move(data);
        return breadcrumb;
    };
    CrashEvent expected = identityOf(event);
    expected.message = event.message;
    expected.fingerprint = event.fingerprint;
    expected.contexts = object({{"app", event.contexts.at("app")},
                                {"device", event.contexts.at("device")},
                                {"os", event.contexts.at("os")},
                                {"media_relink", event.contexts.at("media_relink")}});
    expected.user = CrashUser{QStringLiteral("u-42"), std::nullopt, std::nullopt, std::nullopt};
    expected.tags = StringMap{
        {QStringLiteral("media_relink.error_code"), QStringLiteral("photo_access_denied")},
        {QStringLiteral("media_relink.stage"), QStringLiteral("pick_video")}};
    expected.breadcrumbs = {
        kept("start", object({{"transcript_id", json::Value(42)}})),
        kept("done", object({{"transcript_id", json::Value(42)},
                             {"mounted", json::Value(true)},
                             {"has_files", json::Value(false)}})),
        kept("error", object({{"transcript_id", json::Value(42)},
                              {"error_code", json::Value("photo_access.denied-1 x")}})),
    };
    EXPECT_EQ(sanitizeMediaRelinkAlbumFailureEvent(event), expected);

    EXPECT_EQ(sanitizeMediaRelinkAlbumFailureEvent(everythingEvent(QStringLiteral("media_relink"))),
              std::nullopt);
    EXPECT_EQ(sanitizeMediaRelinkAlbumFailureEvent(CrashEvent()), std::nullopt);
}
