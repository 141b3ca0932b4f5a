// The router's navigators over the application's table: what go, push, pop, replace and the
// branches do to the page stacks and what they report; redirect chains; popups.

#include "router_test_support.h"

#include "core/router/app_routes.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace router_test;
using velmo::AppNavigators;
using velmo::NavigationEntry;
using velmo::Router;

namespace {

QStringList strings(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

class Navigation : public testing::Test
{
protected:
    void SetUp() override { router->addObserver(&log); }

    // The stack of a navigator, bottom first.
    QStringList stackOf(const QString &navigator) const { return labels(router->stack(navigator)); }
    quint64 topId(const QString &navigator) const { return router->stack(navigator).last().id; }

    std::unique_ptr<Router> router = appRouter();
    EventLog log;
};

TEST_F(Navigation, StartsAtTheSplashScreenUnlessThePlatformNamesAnotherRoute)
{
    EXPECT_EQ(Router::initialLocation(), QStringLiteral("/splash"));
    EXPECT_EQ(Router::initialLocation(QStringLiteral("/")), QStringLiteral("/splash"));
    EXPECT_EQ(Router::initialLocation(QStringLiteral("/review")), QStringLiteral("/review"));
    EXPECT_TRUE(settled(router->start()));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/splash"));
    EXPECT_EQ(log.lines, strings({"push splash"}));
}

TEST_F(Navigation, GoStacksAChildRouteOnItsParents)
{
    settled(router->go(QStringLiteral("/listen/l9/player?x=1")));
    EXPECT_EQ(stackOf(AppNavigators::root()), strings({"WideSidebarShell"}));
    EXPECT_EQ(stackOf(AppNavigators::shell()),
              strings({"listen-lists", "listen-list-detail", "listen-list-player"}));
    EXPECT_EQ(log.lines, strings({"push WideSidebarShell", "push listen-lists",
                                  "push listen-list-detail", "push listen-list-player"}));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/listen/l9/player?x=1"));

    // Going to a parent pops what stood on it and keeps the rest.
    const quint64 detail = router->stack(AppNavigators::shell())[1].id;
    log.lines.clear();
    settled(router->go(QStringLiteral("/listen/l9")));
    EXPECT_EQ(log.lines, strings({"pop listen-list-player -> listen-list-detail"}));
    EXPECT_EQ(topId(AppNavigators::shell()), detail);

    // A page of another location takes the place of the pages that differ.
    log.lines.clear();
    settled(router->go(QStringLiteral("/listen/l2/select")));
    EXPECT_EQ(log.lines, strings({"remove listen-list-detail", "push listen-list-detail",
                                  "push listen-list-select"}));
}

TEST_F(Navigation, TabBranchesKeepTheirPagesWhileAnotherTabShows)
{
    settled(router->go(QStringLiteral("/app")));
    const quint64 shell = topId(AppNavigators::root());
    const quint64 home = topId(AppNavigators::homeBranch());
    EXPECT_EQ(router->currentBranch(), 0);
    // A branch is built on its first visit only.
    EXPECT_TRUE(router->stack(AppNavigators::practiceBranch()).isEmpty());

    settled(router->go(QStringLiteral("/practice")));
    const quint64 practice = topId(AppNavigators::practiceBranch());
    // A page pushed inside the word-book branch stays with it.
    settled(router->push(QStringLiteral("/practice")));
    EXPECT_EQ(stackOf(AppNavigators::practiceBranch()), strings({"practice", "practice"}));

    log.lines.clear();
    settled(router->goBranch(0));
    EXPECT_EQ(router->currentBranch(), 0);
    EXPECT_EQ(topId(AppNavigators::homeBranch()), home);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QStringLiteral("; ")).toStdString();

    settled(router->goBranch(2));
    EXPECT_EQ(router->currentBranch(), 2);
    EXPECT_EQ(stackOf(AppNavigators::practiceBranch()), strings({"practice", "practice"}));
    EXPECT_EQ(router->stack(AppNavigators::practiceBranch()).first().id, practice);
    EXPECT_EQ(topId(AppNavigators::root()), shell);

    // A branch never visited shows its first route.
    settled(router->goBranch(1));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/discovers"));
    EXPECT_FALSE(settled(router->goBranch(7)));
}

TEST_F(Navigation, NamedNavigationUsesTheNamesAsGiven)
{
    EXPECT_TRUE(settled(router->goNamed(QStringLiteral("/settings"))));
    EXPECT_EQ(router->currentBranch(), 3);
    EXPECT_EQ(router->currentPage()->page.page, velmo::PageKey::settings);
    EXPECT_FALSE(settled(router->goNamed(QStringLiteral("settings"))));
    EXPECT_FALSE(settled(router->pushNamed(QStringLiteral("word-detail"))));
    EXPECT_TRUE(settled(router->pushNamed(QStringLiteral("word-detail"),
                                          {{QStringLiteral("id"), QStringLiteral("3")}})));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/word-detail/3"));
}

TEST_F(Navigation, PushPutsOnlyTheLocationsPageOverTheShownOnes)
{
    settled(router->go(QStringLiteral("/app")));
    log.lines.clear();
    settled(router->push(QStringLiteral("/listen/l9/player")));
    EXPECT_EQ(stackOf(AppNavigators::shell()),
              strings({"ScaffoldWithBottomBar", "listen-list-player"}));
    EXPECT_EQ(log.lines, strings({"push listen-list-player"}));

    // The same location pushed twice stands twice.
    settled(router->push(QStringLiteral("/listen/l9/player")));
    EXPECT_EQ(stackOf(AppNavigators::shell()),
              strings({"ScaffoldWithBottomBar", "listen-list-player", "listen-list-player"}));

    EXPECT_TRUE(settled(router->pop()));
    EXPECT_TRUE(settled(router->pop()));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/app"));
    EXPECT_FALSE(router->canPop());
    EXPECT_FALSE(settled(router->pop()));
}

TEST_F(Navigation, PoppingTheLastPageOfAShellRemovesTheShell)
{
    settled(router->go(QStringLiteral("/app")));
    settled(router->push(QStringLiteral("/awesome-player?transcriptId=5")));
    settled(router->push(QStringLiteral("/awesome-player/edit-sentence")));
    EXPECT_EQ(stackOf(AppNavigators::shell()),
              strings({"ScaffoldWithBottomBar", "PlayerShellRouteScope"}));
    EXPECT_EQ(stackOf(AppNavigators::player()), strings({"awesome_player", "edit-sentence"}));
    EXPECT_TRUE(router->hasNavigator(AppNavigators::player()));

    log.lines.clear();
    settled(router->pop());
    settled(router->pop());
    EXPECT_EQ(log.lines, strings({"pop edit-sentence -> awesome_player",
                                  "pop PlayerShellRouteScope -> ScaffoldWithBottomBar"}));
    EXPECT_FALSE(router->hasNavigator(AppNavigators::player()));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/app"));
}

TEST_F(Navigation, ReplaceTakesThePlaceOfThePageOnTop)
{
    settled(router->go(QStringLiteral("/app")));
    settled(router->push(QStringLiteral("/word-detail/1")));
    log.lines.clear();
    settled(router->replace(QStringLiteral("/word-detail/2")));
    EXPECT_EQ(log.lines, strings({"replace word-detail <- word-detail"}));
    EXPECT_EQ(stackOf(AppNavigators::shell()), strings({"ScaffoldWithBottomBar", "word-detail"}));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/word-detail/2"));
}

TEST_F(Navigation, PagesOutsideTheMainShellRemoveItAndItsBranches)
{
    settled(router->go(QStringLiteral("/practice")));
    const quint64 shell = topId(AppNavigators::root());
    log.lines.clear();
    settled(router->go(QStringLiteral("/auth/signin")));
    EXPECT_EQ(log.lines, strings({"remove WideSidebarShell", "push auth", "push auth/signin"}));
    EXPECT_FALSE(router->hasNavigator(AppNavigators::practiceBranch()));
    settled(router->go(QStringLiteral("/app")));
    EXPECT_NE(topId(AppNavigators::root()), shell);
    EXPECT_TRUE(router->stack(AppNavigators::practiceBranch()).isEmpty());
}

TEST_F(Navigation, PopupsRideWithThePageUnderThem)
{
    settled(router->go(QStringLiteral("/app")));
    EXPECT_EQ(router->showPopup(QStringLiteral("nowhere"), QStringLiteral("sheet")), 0U);
    const quint64 dialog = router->showPopup(AppNavigators::root(), QStringLiteral("confirm"));
    ASSERT_NE(dialog, 0U);
    // A page shown under a dialog of the whole window leaves the dialog on top.
    settled(router->go(QStringLiteral("/discovers")));
    EXPECT_EQ(stackOf(AppNavigators::root()), strings({"WideSidebarShell", "confirm"}));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/discovers"));
    EXPECT_TRUE(router->canPop());
    log.lines.clear();
    settled(router->pop());
    EXPECT_EQ(log.lines, strings({"pop confirm -> WideSidebarShell"}));
    EXPECT_FALSE(router->closePopup(dialog));

    // A popup over a page that leaves goes with it.
    settled(router->push(QStringLiteral("/word-detail/1")));
    router->showPopup(AppNavigators::shell(), QStringLiteral("menu"));
    settled(router->go(QStringLiteral("/app")));
    EXPECT_EQ(stackOf(AppNavigators::shell()), strings({"ScaffoldWithBottomBar"}));
}

// Sends "/hop1" on to "/hop2" and so on up to the last hop, which goes to "/app".
velmo::GlobalRedirect hops(int count, QStringList *seen)
{
    return [count, seen](const velmo::RouteState &state) -> std::optional<QString> {
        seen->append(state.matchedLocation);
        if (!state.matchedLocation.startsWith(QStringLiteral("/hop")))
            return std::nullopt;
        const int hop = state.matchedLocation.mid(4).toInt();
        return hop >= count ? QStringLiteral("/app") : QStringLiteral("/hop%1").arg(hop + 1);
    };
}

TEST(RedirectChains, StopAfterFiveRedirects)
{
    for (const int redirects : {1, 5, 6}) {
        QStringList seen;
        velmo::RouterOptions options;
        // Each step after "/hop1" counts: "/hop2" and so on, then "/app".
        options.redirect = hops(redirects, &seen);
        auto router = appRouter(std::move(options));
        settled(router->go(QStringLiteral("/hop1")));
        const std::optional<NavigationEntry> page = router->currentPage();
        if (redirects <= Router::kRedirectLimit) {
            EXPECT_EQ(router->currentLocation(), QStringLiteral("/app")) << redirects;
            EXPECT_EQ(seen.size(), redirects + 1);
        } else {
            EXPECT_EQ(page->page.page, velmo::PageKey::routerError) << redirects;
            EXPECT_TRUE(page->page.arguments.value(QStringLiteral("error"))
                            .toString()
                            .startsWith(QStringLiteral("too many redirects")));
        }
    }
}

TEST(RedirectChains, ALoopShowsTheErrorPageAndASelfRedirectIsNone)
{
    velmo::RouterOptions options;
    options.redirect = [](const velmo::RouteState &state) -> std::optional<QString> {
        if (state.matchedLocation == QStringLiteral("/review"))
            return QStringLiteral("/study-stats");
        if (state.matchedLocation == QStringLiteral("/study-stats"))
            return QStringLiteral("/review");
        return state.location.toString();
    };
    auto router = appRouter(std::move(options));
    settled(router->go(QStringLiteral("/review")));
    EXPECT_EQ(router->currentPage()->page.page, velmo::PageKey::routerError);
    settled(router->go(QStringLiteral("/word-book?a=1")));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/word-book?a=1"));
}

} // namespace
