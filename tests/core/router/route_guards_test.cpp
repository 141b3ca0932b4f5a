// The route guards as the router's top-level redirect: the order of their rules over small
// stand-ins for the stores, the log line of an error, the exempt locations; the redirect of the
// topic page; the player's exit guard.

#include "router_test_support.h"

#include "core/router/route_guards.h"

#include "support/await_task.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

using namespace router_test;
using velmo::RouteGuards;

namespace {

// The stores as the guards read them; each read is counted.
struct Stores
{
    bool preferencesOpen = true;
    bool persistedStateOpen = true;
    bool onboardingCompleted = true;
    bool validSession = true;
    bool sessionUnreadable = false;
    int reads = 0;

    velmo::RouteGuardInputs inputs()
    {
        return {[this] {
                    ++reads;
                    if (!preferencesOpen)
                        throw std::runtime_error("preferences unavailable");
                },
                [this] {
                    ++reads;
                    if (!persistedStateOpen)
                        throw std::logic_error("the persisted-state store is not open");
                    return onboardingCompleted;
                },
                [this] {
                    ++reads;
                    if (sessionUnreadable)
                        throw std::runtime_error("session store broken");
                    return validSession;
                }};
    }
};

// A router whose top-level redirect is the guards'.
std::unique_ptr<velmo::Router> guardedRouter(const RouteGuards &guards)
{
    velmo::RouterOptions options;
    options.redirect = guards.redirect();
    return appRouter(std::move(options));
}

struct GuardCase
{
    const char *situation;
    Stores stores;
    QStringList locations;
    // Where each location ends; "=" for where it was asked to go.
    const char *shown;
    // The debug lines under "RouteGuards".
    QStringList logged;
};

void PrintTo(const GuardCase &row, std::ostream *out)
{
    *out << row.situation;
}

const QString guardError = QStringLiteral("路由守卫错误: ");

Stores stores(bool completed, bool valid)
{
    Stores result;
    result.onboardingCompleted = completed;
    result.validSession = valid;
    return result;
}

Stores unavailable(bool preferences, bool persistedState)
{
    Stores result;
    result.preferencesOpen = !preferences;
    result.persistedStateOpen = !persistedState;
    return result;
}

const QStringList guardedLocations = {QStringLiteral("/app"), QStringLiteral("/content/7"),
                                      QStringLiteral("/settings-about"),
                                      QStringLiteral("/word-book?x=1")};

const QList<GuardCase> guardCases = {
    {"on-boarding comes before the session",
     stores(false, true),
     guardedLocations,
     "/onboarding",
     {}},
    {"no session", stores(true, false), guardedLocations, "/auth", {}},
    {"signed in",
     stores(true, true),
     guardedLocations + QStringList{QStringLiteral("/auth"), QStringLiteral("/discovers")},
     "=",
     {}},
    {"persisted state unavailable", unavailable(false, true), guardedLocations, "/onboarding", {}},
    {"preferences unavailable",
     unavailable(true, true),
     {QStringLiteral("/app")},
     "/auth",
     {guardError + QStringLiteral("preferences unavailable")}},
    {"session unreadable",
     [] {
         Stores broken;
         broken.sessionUnreadable = true;
         return broken;
     }(),
     {QStringLiteral("/study-stats")},
     "/auth",
     {guardError + QStringLiteral("session store broken")}},
    // Exempt locations are compared exactly and case-sensitively.
    {"exempt only as written", stores(true, false), {QStringLiteral("/Splash")}, "/auth", {}},
};

class GlobalRedirect : public testing::TestWithParam<GuardCase>
{};

TEST_P(GlobalRedirect, SendsEachLocationWhereItsRulesSay)
{
    GuardCase row = GetParam();
    for (const QString &location : row.locations) {
        RouteGuards guards(row.stores.inputs());
        auto router = guardedRouter(guards);
        velmo::testing::LogCapture log;
        settled(router->go(location));
        const QString shown = QString::fromUtf8(row.shown) == QStringLiteral("=")
                                  ? location
                                  : QString::fromUtf8(row.shown);
        EXPECT_EQ(router->currentLocation(), shown) << location.toStdString();
        EXPECT_EQ(log.linesOf(QStringLiteral("RouteGuards")), row.logged) << location.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(RouteGuards, GlobalRedirect, testing::ValuesIn(guardCases));

TEST(RouteGuards, ExemptLocationsReadNoStore)
{
    Stores nothingOpen = unavailable(true, true);
    RouteGuards guards(nothingOpen.inputs());
    auto router = guardedRouter(guards);
    for (const char *location : {"/auth/signin?from=%2Fapp", "/onboarding", "/auth"}) {
        settled(router->go(QString::fromLatin1(location)));
        EXPECT_EQ(router->currentLocation(), QString::fromLatin1(location));
    }
    // Starting the application opens the splash screen.
    settled(router->start());
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/splash"));
    EXPECT_EQ(nothingOpen.reads, 0);
    EXPECT_TRUE(RouteGuards::shouldSkipAuthCheck(QStringLiteral("/auth/signin")));
    EXPECT_FALSE(RouteGuards::shouldSkipAuthCheck(QStringLiteral("/auth/signin/")));
    EXPECT_FALSE(RouteGuards::shouldSkipAuthCheck(QStringLiteral("/auth/signin?x=1")));
}

TEST(RouteGuards, EveryNavigationReadsTheStoresAnew)
{
    Stores state = stores(false, false);
    RouteGuards guards(state.inputs());
    auto router = guardedRouter(guards);
    settled(router->go(QStringLiteral("/app")));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/onboarding"));
    state.onboardingCompleted = true;
    settled(router->go(QStringLiteral("/app")));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/auth"));
    state.validSession = true;
    // Pages inside the shells are guarded too, pushed or not.
    settled(router->go(QStringLiteral("/app")));
    settled(router->push(QStringLiteral("/word-detail/2")));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/word-detail/2"));
    state.validSession = false;
    settled(router->push(QStringLiteral("/word-detail/3")));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/auth"));
}

TEST(RouteGuards, TheTopicPageNeedsItsTopic)
{
    auto router = appRouter();
    settled(router->go(QStringLiteral("/app")));
    settled(router->push(QStringLiteral("/discovers/topic")));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/discovers"));
    settled(router->push(QStringLiteral("/discovers/topic"), QVariant::fromValue(TopicExtra{})));
    EXPECT_EQ(router->currentPage()->page.page, velmo::PageKey::discoveryTopicSources);
}

struct PlayerCase
{
    const char *location;
    bool mounted;
    // Whether the player is asked; its answer is "stay".
    bool asked;
};

TEST(PlayerExitGuard, AsksThePlayerOnlyAboutALocalVideo)
{
    const QList<PlayerCase> cases = {
        {"/awesome-player", true, false},
        {"/awesome-player?transcriptId=3", true, false},
        {"/awesome-player?filePath=C%3A%5Cnotes.txt", true, false},
        {"/awesome-player?filePath=C%3A%5Cclip.MP4", false, false},
        {"/awesome-player?filePath=C%3A%5Cclip.MP4", true, true},
    };
    for (const PlayerCase &row : cases) {
        QStringList asked;
        const velmo::ExitGuard guard = velmo::playerExitGuard(
            {[&asked](const QString &path) {
                 asked.append(path);
                 return path.endsWith(QStringLiteral(".mp4"), Qt::CaseInsensitive);
             },
             [mounted = row.mounted] { return mounted; },
             [&asked]() -> QCoro::Task<bool> {
                 asked.append(QStringLiteral("player"));
                 co_return false;
             }});
        velmo::RouteState state;
        state.location = velmo::RouteLocation::parse(QString::fromLatin1(row.location));
        const bool allowed = velmo::testing::awaitTask(guard(state));
        EXPECT_EQ(allowed, !row.asked) << row.location;
        EXPECT_EQ(asked.contains(QStringLiteral("player")), row.asked) << row.location;
    }
}

TEST(PlayerExitGuard, KeepsTheRouterOnThePlayerWhenTheUserCancels)
{
    bool cancel = true;
    velmo::RouterOptions options;
    options.exitGuards[velmo::ExitGuardKind::playerLocalImport] = velmo::playerExitGuard(
        {[](const QString &path) { return path.endsWith(QStringLiteral(".mkv")); },
         [] { return true; }, [&cancel]() -> QCoro::Task<bool> { co_return !cancel; }});
    auto router = appRouter(std::move(options));
    settled(router->go(QStringLiteral("/app")));
    settled(router->push(QStringLiteral("/awesome-player?filePath=%2Fv%2Fa.mkv")));
    EXPECT_FALSE(settled(router->go(QStringLiteral("/app"))));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/awesome-player?filePath=%2Fv%2Fa.mkv"));
    cancel = false;
    EXPECT_TRUE(settled(router->pop()));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/app"));
}

} // namespace
