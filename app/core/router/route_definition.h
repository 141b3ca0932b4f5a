#pragma once

// The route table's vocabulary: the pages a route shows, the route nodes with their parameters
// and conversions, and the values the router hands to page builders, redirects and guards.
//
// A route node is one of:
// - a page route: an own path (absolute at the top, relative below a parent route), an optional
//   name, the page it shows and how the page's arguments come from the location;
// - a shell route: a page around a navigator of its own in which its child routes stand;
// - a stateful shell route: a page around several branches, each with a navigator of its own
//   that keeps its page stack while another branch is shown (its children are the branches).
// A page stands in the navigator of its nearest enclosing shell or branch, else in the root one.

#include "core/router/route_extra_types.h"
#include "core/router/route_location.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace velmo {

// What a page builder of the user interface builds: one key per screen (a later step registers a
// factory per key).
enum class PageKey {
    splash,
    auth,
    authSignin,
    onboarding,
    wideSidebarShell,
    scaffoldWithBottomBar,
    home,
    discovery,
    wordBook,
    settings,
    settingsLanguage,
    settingsChooseLanguage,
    settingsAccount,
    settingsBindMobile,
    settingsUnbindMobile,
    settingsRebindMobile,
    settingsAbout,
    editProfile,
    settingsTtsVoice,
    settingsPreferences,
    settingsLabs,
    deviceManagement,
    downloads,
    sourceDownloads,
    discoveryTopicSources,
    linkImportGuide,
    linkImportTutorial,
    reviewHome,
    reviewSession,
    libraryFolder,
    content,
    episodeSearch,
    generateContent,
    pdfAiImportProgress,
    listenLists,
    listenListCreate,
    listenListDetail,
    listenListSelect,
    listenPlayer,
    playerShellScope,
    player,
    editSentence,
    studyStats,
    baiduFiles,
    batchTranscriptImport,
    batchEpisodeTranscript,
    ocrImport,
    wordDetail,
    sentenceSnipDetail,
    sentenceSnipTranscript,
    localEpubReader,
    search,
    youTubeWebView,
    podcastPreview,
    // The page shown instead when a page's arguments are missing or unusable.
    missingArguments,
    // The router's page for a location that no route matches.
    routerError,
};

// The page's class name ("SplashPage"), for log lines and the page registry.
QString pageKeyName(PageKey key);

// A page and its converted arguments. An argument that converted to "nothing" is present as a
// null QVariant; integers are qint64, flags bool, texts QString, text lists QStringList, integer
// lists QList<qint64>, extras the value as given.
struct PageRequest
{
    PageKey page = PageKey::routerError;
    QVariantMap arguments;
};

// What a redirect, a guard or a page builder sees of one navigation.
struct RouteState
{
    // The whole location navigated to.
    RouteLocation location;
    // The part of the path this route matched ("/listen/5" for "/listen/:listId" in
    // "/listen/5/player"); the whole path for the top-level redirect.
    QString matchedLocation;
    // The route's full path pattern ("/listen/:listId"); empty at the top level and for shells.
    QString fullPath;
    // The route's name; empty when it has none.
    QString name;
    // Every path parameter matched up to this route, decoded.
    QMap<QString, QString> pathParameters;
    // The navigation's extra value; invalid when none was given.
    QVariant extra;

    std::optional<QString> pathParameter(const QString &key) const;
};

// How a text from the location becomes an argument.
enum class Conversion {
    text,             // the text itself
    textOrNothing,    // nothing when absent
    textOrEmpty,      // the empty text when absent
    integer,          // a strict decimal integer; anything else is unusable
    integerOrNothing, // a decimal integer, or nothing when absent or malformed
    trueOnlyIfTrue,   // true exactly for the text "true"
};

enum class ParamSource { path, query };

struct RouteParam
{
    ParamSource source = ParamSource::path;
    QString key;
    Conversion conversion = Conversion::text;
    // The argument's name; the key when empty.
    QString argument;
};

// How a page takes the extra value.
enum class ExtraUse {
    none,
    // extra if T: passed on when it is a T, nothing otherwise.
    ifType,
    // extra T or nothing: a T or absent; anything else is unusable.
    typeOrNothing,
    // extra T, required: anything but a T is unusable.
    required,
    // a map with text keys, required; its members as listed.
    requiredMap,
};

// A member of a required extra map. A member read as text must be text when present.
struct ExtraMember
{
    enum class Use { requiredType, textOrNothing };
    QString key;
    Use use = Use::textOrNothing;
    RouteExtraKind kind = RouteExtraKind::userWord; // for requiredType
};

struct ExtraRule
{
    ExtraUse use = ExtraUse::none;
    RouteExtraKind kind = RouteExtraKind::userWord;
    // The argument's name ("extra" by default); members of a map keep their keys.
    QString argument = QStringLiteral("extra");
    std::vector<ExtraMember> members;
};

// The state holders a route's entry provides to its page (see router.h, RouteScopeFactory).
enum class ScopeKind {
    none,
    mainShell,
    playerShell,
    episodeSearch,
    pdfAiImport,
    listenListDetail,
    listenPlayer,
};

// A route whose page may refuse to be left (see router.h, ExitGuard).
enum class ExitGuardKind { none, playerLocalImport };

// Builds a page whose arguments follow rules of their own; throws RouteArgumentError
// (page_arguments.h) for unusable arguments.
using PageBuilder = std::function<PageRequest(const RouteState &, const RouteExtraTypes &)>;
// Gives the location to show instead, or nothing to let the navigation through.
using RouteRedirect =
    std::function<std::optional<QString>(const RouteState &, const RouteExtraTypes &)>;

enum class RouteNodeKind { page, shell, statefulShell, branch };

struct RouteNode
{
    RouteNodeKind kind = RouteNodeKind::page;
    // Pages: the own path, absolute at the top and relative below a parent page.
    QString path;
    // Empty: none.
    QString name;
    PageKey page = PageKey::routerError;
    // Shells and branches: the key of the navigator they hold.
    QString navigator;
    // Page arguments, in this order: the parameters, the extra, then the fixed values.
    std::vector<RouteParam> params;
    ExtraRule extra;
    QVariantMap fixedArguments;
    // When set, builds the page instead of the rules above.
    PageBuilder build;
    // The route's own redirect, evaluated after the top-level one.
    RouteRedirect redirect;
    ExitGuardKind exitGuard = ExitGuardKind::none;
    ScopeKind scope = ScopeKind::none;
    std::vector<RouteNode> children;

    // The name a page of this route carries: its name, or its own path where it has none.
    QString pageName() const { return name.isEmpty() ? path : name; }
};

} // namespace velmo
