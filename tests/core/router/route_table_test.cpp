// Every route of the application's table: from a location (and an extra) to the page shown, its
// name and its converted arguments; the locations of named routes; the location and integer
// rules underneath.

#include "router_test_support.h"

#include "core/router/missing_arguments_texts.h"
#include "core/router/route_location.h"
#include "l10n/app_localizations_lookup.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

using namespace router_test;
using velmo::PageKey;
using velmo::PageRequest;

namespace {

QVariant none()
{
    return QVariant();
}

QVariant integer(qint64 value)
{
    return QVariant::fromValue(value);
}

QVariant text(const char *value)
{
    return QString::fromUtf8(value);
}

QVariant textMap(std::initializer_list<std::pair<const char *, QVariant>> members)
{
    QVariantMap map;
    for (const auto &[key, value] : members)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

QVariantMap arguments(std::initializer_list<std::pair<const char *, QVariant>> members)
{
    return textMap(members).toMap();
}

// The player's arguments: every query nothing unless given, preferLocal false.
QVariantMap playerArguments(std::initializer_list<std::pair<const char *, QVariant>> given)
{
    QVariantMap result;
    for (const char *key :
         {"baiduNetdiskFsId", "contentSourceId", "contentEpisodeId", "link", "linkTitle",
          "podcastFeedUrl", "podcastEpisodeGuid", "filePath", "fileName", "collectionId",
          "transcriptId", "episodeId", "youtubeUrl", "startTime", "from", "entry"})
        result.insert(QString::fromLatin1(key), QVariant());
    result.insert(QStringLiteral("preferLocal"), false);
    result.insert(QStringLiteral("linkImport"), QVariant());
    for (const auto &[key, value] : given)
        result.insert(QString::fromLatin1(key), value);
    return result;
}

struct PageCase
{
    const char *location;
    QVariant extra;
    // The shown page's name: its route's name, or the route's own path.
    const char *name;
    PageRequest page;
};

void PrintTo(const PageCase &row, std::ostream *out)
{
    *out << row.location;
}

const PageRequest missingArguments{PageKey::missingArguments, {}};
const PageRequest wordBookWithoutBack{PageKey::wordBook, arguments({{"backButton", false}})};

const UserWord savedWord{4};
const SentenceSnip snipWithKey{QStringLiteral("snip-key")};
const TopicExtra topic{QStringLiteral("jazz")};

const QList<PageCase> pageCases = {
    {"/splash", none(), "splash", {PageKey::splash, {}}},
    {"/auth/signin?next=1", none(), "auth/signin", {PageKey::authSignin, {}}},
    {"/onboarding/", none(), "onboarding", {PageKey::onboarding, {}}},
    {"/app", none(), "app", {PageKey::home, {}}},
    {"/discovers", none(), "discovers", {PageKey::discovery, {}}},
    {"/practice", none(), "practice", wordBookWithoutBack},
    {"/settings", none(), "/settings", {PageKey::settings, {}}},
    {"/settings-language/choose-language/learn/pt%2DBR",
     none(),
     "settings/language/choose-language",
     {PageKey::settingsChooseLanguage,
      arguments({{"type", text("learn")}, {"language", text("pt-BR")}})}},
    {"/settings-unbind-mobile",
     none(),
     "settings/unbind-mobile",
     {PageKey::settingsUnbindMobile, arguments({{"mobile", text("")}})}},
    {"/settings-rebind-mobile?mobile=%2B86+138",
     none(),
     "settings/rebind-mobile",
     {PageKey::settingsRebindMobile, arguments({{"mobile", text("+86 138")}})}},
    {"/settings-device-management",
     none(),
     "settings/device-management",
     {PageKey::deviceManagement, {}}},
    {"/settings-downloads/source?sourceId=7",
     none(),
     "settings/downloads/source",
     {PageKey::sourceDownloads, arguments({{"sourceId", integer(7)}})}},
    {"/settings-downloads/source?sourceId=7a",
     none(),
     "settings/downloads/source",
     {PageKey::sourceDownloads, arguments({{"sourceId", none()}})}},
    // A route that has no child does not take a longer path: the feature routes do.
    {"/practice/word-bank",
     none(),
     "practice/word-bank",
     {PageKey::wordBook, arguments({{"backButton", true}})}},
    {"/review/session", none(), "review-session", {PageKey::reviewSession, {}}},
    {"/library/folder/12?title=Work&backingCollectionId=x",
     none(),
     "app/library-folder",
     {PageKey::libraryFolder,
      arguments(
          {{"parentId", integer(12)}, {"title", text("Work")}, {"backingCollectionId", none()}})}},
    {"/library/folder/12?backingCollectionId=-3",
     none(),
     "app/library-folder",
     {PageKey::libraryFolder,
      arguments(
          {{"parentId", integer(12)}, {"title", none()}, {"backingCollectionId", integer(-3)}})}},
    {"/library/folder/twelve", none(), "app/library-folder", missingArguments},
    {"/content/abc",
     none(),
     "contentSourceInfo",
     {PageKey::content, arguments({{"id", text("abc")}})}},
    {"/content/5/search",
     none(),
     "episodeSearch",
     {PageKey::episodeSearch, arguments({{"id", text("5")}, {"sourceId", integer(5)}})}},
    {"/content/abc/search", none(), "episodeSearch", missingArguments},
    {"/generate-content?collectionId=3",
     textMap({{"prefilledText", text("hi")},
              {"skippedPages", QVariantList{1, 2.0, QStringLiteral("3"), -4.7}},
              {"ocrReview", text("true")},
              {"importDocument", text("/tmp/a.pdf")}}),
     "/generate-content",
     {PageKey::generateContent,
      arguments({{"collectionId", integer(3)},
                 {"prefilledText", text("hi")},
                 {"skippedPages", QVariant::fromValue(QList<qint64>{1, 2, -4})},
                 {"importDocument", none()},
                 {"ocrReview", false}})}},
    {"/generate-content",
     textMap({{"ocrReview", true},
              {"importDocument", QVariant::fromValue(PickedFile{})},
              {"skippedPages", text("1,2")}}),
     "/generate-content",
     {PageKey::generateContent, arguments({{"collectionId", none()},
                                           {"prefilledText", none()},
                                           {"skippedPages", none()},
                                           {"importDocument", QVariant::fromValue(PickedFile{})},
                                           {"ocrReview", true}})}},
    {"/generate-content", textMap({{"prefilledText", 5}}), "/generate-content", missingArguments},
    {"/generate-content/pdf-ai/t-1",
     QVariant::fromValue(PdfTask{}),
     "pdf-ai/:taskId",
     {PageKey::pdfAiImportProgress,
      arguments({{"taskId", text("t-1")}, {"task", QVariant::fromValue(PdfTask{})}})}},
    {"/listen", none(), "listen-lists", {PageKey::listenLists, {}}},
    {"/listen/create", none(), "listen-list-create", {PageKey::listenListCreate, {}}},
    {"/listen/l9",
     none(),
     "listen-list-detail",
     {PageKey::listenListDetail, arguments({{"listId", text("l9")}})}},
    {"/listen/l9/select",
     none(),
     "listen-list-select",
     {PageKey::listenListSelect, arguments({{"listId", text("l9")}})}},
    {"/listen/l9/player",
     none(),
     "listen-list-player",
     {PageKey::listenPlayer, arguments({{"listId", text("l9")}})}},
    {"/listen-player/l9",
     none(),
     "listen-list-player-standalone",
     {PageKey::listenPlayer, arguments({{"listId", text("l9")}})}},
    {"/listen-offline",
     none(),
     "listen-offline-downloaded",
     {PageKey::listenPlayer, arguments({{"offlineDownloaded", true}})}},
    {"/awesome-player?preferLocal=TRUE",
     none(),
     "awesome_player",
     {PageKey::player, playerArguments({})}},
    {"/awesome-player?preferLocal=true&filePath=%2Fm%2Fa.mp4&startTime=",
     QVariant::fromValue(LinkImport{}),
     "awesome_player",
     {PageKey::player, playerArguments({{"preferLocal", true},
                                        {"filePath", text("/m/a.mp4")},
                                        {"startTime", text("")},
                                        {"linkImport", QVariant::fromValue(LinkImport{})}})}},
    {"/awesome-player/edit-sentence",
     textMap({{"sentence", QVariant::fromValue(Sentence{})}}),
     "edit-sentence",
     {PageKey::editSentence, arguments({{"sentence", QVariant::fromValue(Sentence{})}})}},
    {"/awesome-player/edit-sentence", textMap({{"sentence", text("s")}}), "edit-sentence",
     missingArguments},
    {"/study-stats", none(), "study-stats", {PageKey::studyStats, {}}},
    {"/baidu-files?collectionId=c7",
     none(),
     "baidu-files",
     {PageKey::baiduFiles, arguments({{"collectionId", text("c7")}})}},
    {"/batch-transcript-import",
     QVariant::fromValue(BatchImportArgs{}),
     "batch-transcript-import",
     {PageKey::batchTranscriptImport,
      arguments({{"args", QVariant::fromValue(BatchImportArgs{})}})}},
    {"/batch-transcript-import", text("args"), "batch-transcript-import", missingArguments},
    {"/batch-episode-transcript", none(), "batch-episode-transcript", missingArguments},
    {"/ocr-import?collectionId=x",
     textMap({{"imagePath", text("/a.png")},
              {"imagePaths", QVariantList{QStringLiteral("/a.png"), 3, QStringLiteral("/b.png")}},
              {"imageNames", QStringList{QStringLiteral("a")}},
              {"returnResult", true}}),
     "ocr-import",
     {PageKey::ocrImport,
      arguments({{"collectionId", none()},
                 {"imagePath", text("/a.png")},
                 {"imageName", none()},
                 {"imagePaths", QStringList{QStringLiteral("/a.png"), QStringLiteral("/b.png")}},
                 {"imageNames", QStringList{QStringLiteral("a")}},
                 {"returnResult", true}})}},
    {"/ocr-import",
     text("not a map"),
     "ocr-import",
     {PageKey::ocrImport, arguments({{"collectionId", none()},
                                     {"imagePath", none()},
                                     {"imageName", none()},
                                     {"imagePaths", none()},
                                     {"imageNames", none()},
                                     {"returnResult", false}})}},
    {"/ocr-import", textMap({{"imagePaths", text("/a.png")}}), "ocr-import", missingArguments},
    {"/word-book", none(), "word-book", wordBookWithoutBack},
    {"/word-detail/4",
     QVariant::fromValue(savedWord),
     "word-detail",
     {PageKey::wordDetail,
      arguments({{"id", integer(4)}, {"userWord", QVariant::fromValue(savedWord)}})}},
    {"/word-detail/4",
     text("word"),
     "word-detail",
     {PageKey::wordDetail, arguments({{"id", integer(4)}, {"userWord", none()}})}},
    {"/word-detail/0x4", none(), "word-detail", missingArguments},
    {"/sentence-snip-detail?sourceKey=%20%20", none(), "sentence-snip-detail", wordBookWithoutBack},
    {"/sentence-snip-detail", QVariant::fromValue(SentenceSnip{}), "sentence-snip-detail",
     wordBookWithoutBack},
    {"/sentence-snip-detail",
     QVariant::fromValue(snipWithKey),
     "sentence-snip-detail",
     {PageKey::sentenceSnipDetail,
      arguments({{"sourceKey", text("snip-key")}, {"snip", QVariant::fromValue(snipWithKey)}})}},
    {"/sentence-snip-detail?sourceKey=q",
     QVariant::fromValue(snipWithKey),
     "sentence-snip-detail",
     {PageKey::sentenceSnipDetail,
      arguments({{"sourceKey", text("q")}, {"snip", QVariant::fromValue(snipWithKey)}})}},
    {"/sentence-snips/transcript/abc", none(), "sentence-snip-transcript", wordBookWithoutBack},
    {"/sentence-snips/transcript/7",
     none(),
     "sentence-snip-transcript",
     {PageKey::sentenceSnipTranscript, arguments({{"transcriptId", integer(7)}})}},
    {"/book/9?chapterHref=ch%201.xhtml",
     none(),
     "book-reader",
     {PageKey::localEpubReader, arguments({{"id", integer(9)},
                                           {"chapterHref", text("ch 1.xhtml")},
                                           {"blockKey", none()},
                                           {"cloudSyncPrompt", none()},
                                           {"reloadToken", none()}})}},
    {"/search", none(), "search", {PageKey::search, arguments({{"extra", none()}})}},
    {"/search",
     QVariant::fromValue(SearchExtra{}),
     "search",
     {PageKey::search, arguments({{"extra", QVariant::fromValue(SearchExtra{})}})}},
    {"/search", text("query"), "search", missingArguments},
    {"/search/youtube-webview", none(), "/search/youtube-webview", {PageKey::youTubeWebView, {}}},
    {"/search/podcast-preview", none(), "/search/podcast-preview", missingArguments},
    {"/search/podcast-preview",
     QVariant::fromValue(Podcast{}),
     "/search/podcast-preview",
     {PageKey::podcastPreview, arguments({{"podcast", QVariant::fromValue(Podcast{})}})}},
    {"/link-import-guide",
     textMap({{"platform", QVariant::fromValue(Platform{})}}),
     "link-import-guide",
     {PageKey::linkImportGuide,
      arguments({{"platform", QVariant::fromValue(Platform{})}, {"collectionId", none()}})}},
    {"/link-import-guide",
     textMap({{"platform", QVariant::fromValue(Platform{})}, {"collectionId", 3}}),
     "link-import-guide", missingArguments},
    {"/link-import-guide", none(), "link-import-guide", missingArguments},
    {"/discovers/topic",
     QVariant::fromValue(topic),
     "discovers/topic",
     {PageKey::discoveryTopicSources, arguments({{"topic", QVariant::fromValue(topic)}})}},
    // The route's own redirect sends any other extra to the discovery tab.
    {"/discovers/topic", text("jazz"), "discovers", {PageKey::discovery, {}}},
};

class RoutePages : public testing::TestWithParam<PageCase>
{};

TEST_P(RoutePages, ShowTheirPageWithConvertedArguments)
{
    const PageCase &row = GetParam();
    auto router = appRouter();
    ASSERT_TRUE(settled(router->go(QString::fromUtf8(row.location), row.extra)));
    const std::optional<velmo::NavigationEntry> page = router->currentPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, QString::fromUtf8(row.name));
    EXPECT_EQ(velmo::pageKeyName(page->page.page), velmo::pageKeyName(row.page.page));
    EXPECT_EQ(page->page.arguments, row.page.arguments);
}

INSTANTIATE_TEST_SUITE_P(AppRouteTable, RoutePages, testing::ValuesIn(pageCases));

TEST(AppRouteTable, LocationsNoRouteMatchesShowTheRoutersErrorPage)
{
    for (const char *location : {"/", "/Splash", "/settings/", "/nowhere", "/content", "app"}) {
        auto router = appRouter();
        settled(router->go(QString::fromLatin1(location)));
        const std::optional<velmo::NavigationEntry> page = router->currentPage();
        ASSERT_TRUE(page) << location;
        if (QString::fromLatin1(location) == QStringLiteral("/settings/")) {
            // A trailing slash is dropped.
            EXPECT_EQ(page->name, QStringLiteral("/settings"));
            continue;
        }
        EXPECT_EQ(page->page.page, PageKey::routerError) << location;
        EXPECT_EQ(page->kind, velmo::NavigationEntry::Kind::error);
    }
}

TEST(AppRouteTable, MissingArgumentsPageHasTheBatchImportTexts)
{
    const auto english = velmo::lookupAppLocalizations(velmo::AppLocale(QStringLiteral("en")));
    const velmo::MissingArgumentsTexts texts = velmo::missingArgumentsTexts(*english);
    EXPECT_EQ(texts.title, QStringLiteral("Batch import"));
    EXPECT_EQ(texts.message, QStringLiteral("Missing batch import arguments"));
}

TEST(AppRouteTable, NamedRoutesGiveTheirLocations)
{
    const velmo::RouteTable &table = velmo::appRouteTable();
    // The fourth branch's name is its path, slash included; "settings" names nothing.
    EXPECT_EQ(table.namedLocation(QStringLiteral("/settings")), QStringLiteral("/settings"));
    EXPECT_EQ(table.namedLocation(QStringLiteral("settings")), std::nullopt);
    EXPECT_EQ(table.namedLocation(QStringLiteral("Splash")), std::nullopt);
    EXPECT_EQ(table.namedLocation(QStringLiteral("word-detail"),
                                  {{QStringLiteral("id"), QStringLiteral("5")}}),
              QStringLiteral("/word-detail/5"));
    EXPECT_EQ(table.namedLocation(QStringLiteral("word-detail")), std::nullopt);
    EXPECT_EQ(table.namedLocation(QStringLiteral("listen-list-player"),
                                  {{QStringLiteral("listId"), QStringLiteral("a b/c")}}),
              QStringLiteral("/listen/a%20b%2Fc/player"));
    EXPECT_EQ(table.namedLocation(QStringLiteral("app/library-folder"),
                                  {{QStringLiteral("parentId"), QStringLiteral("3")}},
                                  {{QStringLiteral("title"), QStringLiteral("A&B =")}}),
              QStringLiteral("/library/folder/3?title=A%26B%20%3D"));
    EXPECT_EQ(table.namedLocation(QStringLiteral("settings/language/choose-language"),
                                  {{QStringLiteral("type"), QStringLiteral("native")},
                                   {QStringLiteral("language"), QStringLiteral("zh")}}),
              QStringLiteral("/settings-language/choose-language/native/zh"));
}

TEST(AppRouteTable, EncodedParametersComeBackAsGiven)
{
    auto router = appRouter();
    settled(router->goNamed(QStringLiteral("listen-list-player"),
                            {{QStringLiteral("listId"), QStringLiteral("a b/c?")}}));
    EXPECT_EQ(router->currentPage()->page.arguments.value(QStringLiteral("listId")),
              QVariant(QStringLiteral("a b/c?")));
}

struct LocationCase
{
    const char *text;
    const char *path;
    QMap<QString, QString> query;
    const char *written;
};

TEST(RouteLocation, KeepsThePathAndDecodesTheQuery)
{
    const QList<LocationCase> cases = {
        {"", "/", {}, "/"},
        {"/app/", "/app", {}, "/app"},
        {"/app//", "/app", {}, "/app"},
        {"/a%20b?x=1#top", "/a%20b", {{QStringLiteral("x"), QStringLiteral("1")}}, "/a%20b?x=1"},
        {"/p?q=a+b%2Bc&flag&q=last&=v",
         "/p",
         {{QStringLiteral("q"), QStringLiteral("last")},
          {QStringLiteral("flag"), QString()},
          {QString(), QStringLiteral("v")}},
         "/p?q=a+b%2Bc&flag&q=last&=v"},
        {"/p?t=%E4%BD%A0", "/p", {{QStringLiteral("t"), QStringLiteral("你")}}, "/p?t=%E4%BD%A0"},
    };
    for (const LocationCase &row : cases) {
        const velmo::RouteLocation location =
            velmo::RouteLocation::parse(QString::fromUtf8(row.text));
        EXPECT_EQ(location.path(), QString::fromUtf8(row.path)) << row.text;
        EXPECT_EQ(location.queryParameters(), row.query) << row.text;
        EXPECT_EQ(location.toString(), QString::fromUtf8(row.written)) << row.text;
    }
}

TEST(RouteLocation, IntegersAreStrictlyDecimal)
{
    const QList<std::pair<const char *, std::optional<qint64>>> cases = {
        {"12", 12},
        {"-3", -3},
        {"+4", 4},
        {"007", 7},
        {"9223372036854775807", Q_INT64_C(9223372036854775807)},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x1F", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(velmo::parseDecimalInteger(QString::fromUtf8(input)), expected) << input;
}

} // namespace
