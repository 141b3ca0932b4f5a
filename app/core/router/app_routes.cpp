#include "core/router/app_routes.h"

#include "core/router/app_route_pages.h"
#include "core/router/route_guards.h"

#include <utility>
#include <vector>

namespace velmo {

namespace {

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

RouteNode route(const char *path, const char *name, PageKey page,
                std::vector<RouteParam> params = {}, std::vector<RouteNode> children = {})
{
    RouteNode node;
    node.path = text(path);
    node.name = text(name);
    node.page = page;
    node.params = std::move(params);
    node.children = std::move(children);
    return node;
}

RouteParam path(const char *key, Conversion conversion, const char *argument = "")
{
    return RouteParam{ParamSource::path, text(key), conversion, text(argument)};
}

RouteParam query(const char *key, Conversion conversion)
{
    return RouteParam{ParamSource::query, text(key), conversion, QString()};
}

RouteNode withExtra(RouteNode node, ExtraUse use, RouteExtraKind kind, const char *argument)
{
    node.extra.use = use;
    node.extra.kind = kind;
    node.extra.argument = text(argument);
    return node;
}

RouteNode withMap(RouteNode node, std::vector<ExtraMember> members)
{
    node.extra.use = ExtraUse::requiredMap;
    node.extra.members = std::move(members);
    return node;
}

RouteNode withFixed(RouteNode node, const char *argument, QVariant value)
{
    node.fixedArguments.insert(text(argument), std::move(value));
    return node;
}

RouteNode withBuilder(RouteNode node, PageBuilder build)
{
    node.build = std::move(build);
    return node;
}

RouteNode withScope(RouteNode node, ScopeKind scope)
{
    node.scope = scope;
    return node;
}

RouteNode shellOf(RouteNodeKind kind, const QString &navigator, PageKey page,
                  std::vector<RouteNode> children)
{
    RouteNode node;
    node.kind = kind;
    node.navigator = navigator;
    node.page = page;
    node.children = std::move(children);
    return node;
}

RouteNode branch(const QString &navigator, RouteNode root)
{
    return shellOf(RouteNodeKind::branch, navigator, PageKey::routerError, {std::move(root)});
}

RouteNode tabShell()
{
    return shellOf(
        RouteNodeKind::statefulShell, AppNavigators::tabShell(), PageKey::scaffoldWithBottomBar,
        {branch(AppNavigators::homeBranch(), route("/app", "app", PageKey::home)),
         branch(AppNavigators::discoversBranch(),
                route("/discovers", "discovers", PageKey::discovery)),
         branch(AppNavigators::practiceBranch(),
                withFixed(route("/practice", "practice", PageKey::wordBook), "backButton", false)),
         branch(AppNavigators::settingsBranch(),
                route("/settings", "/settings", PageKey::settings))});
}

std::vector<RouteNode> settingsRoutes()
{
    return {
        route("/settings-language", "settings/language", PageKey::settingsLanguage, {},
              {route("choose-language/:type/:language", "settings/language/choose-language",
                     PageKey::settingsChooseLanguage,
                     {path("type", Conversion::text), path("language", Conversion::text)})}),
        route("/settings-account", "settings/account", PageKey::settingsAccount),
        route("/settings-bind-mobile", "settings/bind-mobile", PageKey::settingsBindMobile),
        route("/settings-unbind-mobile", "settings/unbind-mobile", PageKey::settingsUnbindMobile,
              {query("mobile", Conversion::textOrEmpty)}),
        route("/settings-rebind-mobile", "settings/rebind-mobile", PageKey::settingsRebindMobile,
              {query("mobile", Conversion::textOrEmpty)}),
        route("/settings-about", "settings/about", PageKey::settingsAbout),
        route("/settings-edit-profile", "settings/edit-profile", PageKey::editProfile),
        route("/settings-tts-voice", "settings/tts-voice", PageKey::settingsTtsVoice),
        route("/settings-preferences", "settings/preferences", PageKey::settingsPreferences),
        route("/settings-labs", "settings/labs", PageKey::settingsLabs),
        // The page gets the enclosing scope's account repository provided again around it.
        route("/settings-device-management", "settings/device-management",
              PageKey::deviceManagement),
        route("/settings-downloads", "settings/downloads", PageKey::downloads),
        route("/settings-downloads/source", "settings/downloads/source", PageKey::sourceDownloads,
              {query("sourceId", Conversion::integerOrNothing)}),
    };
}

RouteNode listenPlayer(const char *path, const char *name, std::vector<RouteParam> params)
{
    return withScope(route(path, name, PageKey::listenPlayer, std::move(params)),
                     ScopeKind::listenPlayer);
}

RouteNode playerShell()
{
    std::vector<RouteParam> queries;
    for (const char *key :
         {"baiduNetdiskFsId", "contentSourceId", "contentEpisodeId", "link", "linkTitle",
          "podcastFeedUrl", "podcastEpisodeGuid", "filePath", "fileName", "collectionId",
          "transcriptId", "episodeId", "youtubeUrl", "startTime", "from", "entry"})
        queries.push_back(query(key, Conversion::textOrNothing));
    queries.push_back(query("preferLocal", Conversion::trueOnlyIfTrue));
    RouteNode editSentence = withMap(
        route("edit-sentence", "edit-sentence", PageKey::editSentence),
        {ExtraMember{text("sentence"), ExtraMember::Use::requiredType, RouteExtraKind::sentence}});
    RouteNode player =
        withExtra(route("/awesome-player", "awesome_player", PageKey::player, std::move(queries),
                        {std::move(editSentence)}),
                  ExtraUse::ifType, RouteExtraKind::linkImportResponse, "linkImport");
    player.exitGuard = ExitGuardKind::playerLocalImport;
    RouteNode shell = shellOf(RouteNodeKind::shell, AppNavigators::player(),
                              PageKey::playerShellScope, {std::move(player)});
    return withScope(std::move(shell), ScopeKind::playerShell);
}

std::vector<RouteNode> featureRoutes()
{
    RouteNode topic =
        withExtra(route("/discovers/topic", "discovers/topic", PageKey::discoveryTopicSources),
                  ExtraUse::required, RouteExtraKind::discoveryTopicSourcesRouteExtra, "topic");
    topic.redirect = &RouteGuards::discoveryTopicRedirect;

    RouteNode generateContent = withBuilder(
        route("/generate-content", "", PageKey::generateContent, {},
              {withScope(withExtra(route("pdf-ai/:taskId", "", PageKey::pdfAiImportProgress,
                                         {path("taskId", Conversion::text)}),
                                   ExtraUse::ifType, RouteExtraKind::pdfAiImportTask, "task"),
                         ScopeKind::pdfAiImport)}),
        &generateContentPage);

    RouteNode listen =
        route("/listen", "listen-lists", PageKey::listenLists, {},
              {route("create", "listen-list-create", PageKey::listenListCreate),
               withScope(route(":listId", "listen-list-detail", PageKey::listenListDetail,
                               {path("listId", Conversion::textOrEmpty)},
                               {route("select", "listen-list-select", PageKey::listenListSelect,
                                      {path("listId", Conversion::textOrEmpty)}),
                                listenPlayer("player", "listen-list-player",
                                             {path("listId", Conversion::textOrEmpty)})}),
                         ScopeKind::listenListDetail)});

    std::vector<RouteNode> routes;
    routes.push_back(std::move(topic));
    routes.push_back(withFixed(
        route("/practice/word-bank", "practice/word-bank", PageKey::wordBook), "backButton", true));
    routes.push_back(
        withMap(route("/link-import-guide", "link-import-guide", PageKey::linkImportGuide),
                {ExtraMember{text("platform"), ExtraMember::Use::requiredType,
                             RouteExtraKind::linkImportPlatform},
                 ExtraMember{text("collectionId"), ExtraMember::Use::textOrNothing, {}}}));
    routes.push_back(
        route("/link-import-tutorial", "link-import-tutorial", PageKey::linkImportTutorial));
    routes.push_back(route("/review", "review", PageKey::reviewHome));
    routes.push_back(route("/review/session", "review-session", PageKey::reviewSession));
    routes.push_back(
        route("/library/folder/:parentId", "app/library-folder", PageKey::libraryFolder,
              {path("parentId", Conversion::integer), query("title", Conversion::textOrNothing),
               query("backingCollectionId", Conversion::integerOrNothing)}));
    routes.push_back(route("/content/:id", "contentSourceInfo", PageKey::content,
                           {path("id", Conversion::text)}));
    // The search's state holder takes the source id as an integer.
    routes.push_back(withScope(
        route("/content/:id/search", "episodeSearch", PageKey::episodeSearch,
              {path("id", Conversion::text), path("id", Conversion::integer, "sourceId")}),
        ScopeKind::episodeSearch));
    routes.push_back(std::move(generateContent));
    routes.push_back(std::move(listen));
    routes.push_back(listenPlayer("/listen-player/:listId", "listen-list-player-standalone",
                                  {path("listId", Conversion::textOrEmpty)}));
    routes.push_back(withFixed(listenPlayer("/listen-offline", "listen-offline-downloaded", {}),
                               "offlineDownloaded", true));
    routes.push_back(playerShell());
    routes.push_back(route("/study-stats", "study-stats", PageKey::studyStats));
    routes.push_back(route("/baidu-files", "baidu-files", PageKey::baiduFiles,
                           {query("collectionId", Conversion::textOrNothing)}));
    routes.push_back(withExtra(route("/batch-transcript-import", "batch-transcript-import",
                                     PageKey::batchTranscriptImport),
                               ExtraUse::required, RouteExtraKind::batchTranscriptImportArgs,
                               "args"));
    routes.push_back(withExtra(route("/batch-episode-transcript", "batch-episode-transcript",
                                     PageKey::batchEpisodeTranscript),
                               ExtraUse::required, RouteExtraKind::batchEpisodeTranscriptArgs,
                               "args"));
    routes.push_back(
        withBuilder(route("/ocr-import", "ocr-import", PageKey::ocrImport), &ocrImportPage));
    routes.push_back(
        withFixed(route("/word-book", "word-book", PageKey::wordBook), "backButton", false));
    routes.push_back(withExtra(route("/word-detail/:id", "word-detail", PageKey::wordDetail,
                                     {path("id", Conversion::integer)}),
                               ExtraUse::ifType, RouteExtraKind::userWord, "userWord"));
    routes.push_back(withBuilder(
        route("/sentence-snip-detail", "sentence-snip-detail", PageKey::sentenceSnipDetail),
        &sentenceSnipDetailPage));
    routes.push_back(withBuilder(route("/sentence-snips/transcript/:transcriptId",
                                       "sentence-snip-transcript", PageKey::sentenceSnipTranscript),
                                 &sentenceSnipTranscriptPage));
    routes.push_back(
        route("/book/:id", "book-reader", PageKey::localEpubReader,
              {path("id", Conversion::integer), query("chapterHref", Conversion::textOrNothing),
               query("blockKey", Conversion::textOrNothing),
               query("cloudSyncPrompt", Conversion::textOrNothing),
               query("reloadToken", Conversion::textOrNothing)}));
    routes.push_back(withExtra(route("/search", "search", PageKey::search), ExtraUse::typeOrNothing,
                               RouteExtraKind::searchPageRouteExtra, "extra"));
    routes.push_back(route("/search/youtube-webview", "", PageKey::youTubeWebView));
    routes.push_back(withExtra(route("/search/podcast-preview", "", PageKey::podcastPreview),
                               ExtraUse::required, RouteExtraKind::podcastResult, "podcast"));
    return routes;
}

std::vector<RouteNode> appRoutes()
{
    std::vector<RouteNode> shellChildren;
    shellChildren.push_back(tabShell());
    for (RouteNode &node : settingsRoutes())
        shellChildren.push_back(std::move(node));
    for (RouteNode &node : featureRoutes())
        shellChildren.push_back(std::move(node));
    RouteNode mainShell = withScope(shellOf(RouteNodeKind::shell, AppNavigators::shell(),
                                            PageKey::wideSidebarShell, std::move(shellChildren)),
                                    ScopeKind::mainShell);
    std::vector<RouteNode> routes;
    routes.push_back(route("/splash", "splash", PageKey::splash));
    routes.push_back(route("/auth", "auth", PageKey::auth, {},
                           {route("signin", "auth/signin", PageKey::authSignin)}));
    routes.push_back(route("/onboarding", "onboarding", PageKey::onboarding));
    routes.push_back(std::move(mainShell));
    return routes;
}

} // namespace

const RouteTable &appRouteTable()
{
    static const RouteTable table(AppNavigators::root(), appRoutes());
    return table;
}

} // namespace velmo
