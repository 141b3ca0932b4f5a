// The application router's three observers: the route observer's push-next, pop-next and pop
// notifications through screen subscriptions, the screen views behind their switch, and the
// crash reporter's breadcrumbs, in that order.

#include "router_test_support.h"

#include "core/router/app_router.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace router_test;
using velmo::AppNavigators;
using velmo::NavigationEntry;
using velmo::RouteSubscription;

namespace {

class Observers : public testing::Test
{
protected:
    Observers()
    {
        velmo::AppRouterServices services;
        services.guards = {[] {}, [] { return true; }, [] { return true; }};
        services.extraTypes = extraTypes();
        services.switches = &switches;
        services.process = &process;
        services.captureScreenView = [this](const QString &event,
                                            const velmo::json::Object &properties) {
            const auto name = properties.find("$screen_name");
            heard.append(event + QLatin1Char(' ') +
                         (name == properties.end()
                              ? QStringLiteral("?")
                              : velmo::json::toQString(name->value().get_string())));
        };
        services.breadcrumbs = [this](const velmo::NavigationBreadcrumb &crumb) {
            heard.append(crumb.state + QLatin1Char(' ') + crumb.from.value_or(QStringLiteral("-")) +
                         QStringLiteral(" > ") + crumb.to.value_or(QStringLiteral("-")));
        };
        app = std::make_unique<velmo::AppRouter>(std::move(services));
    }

    velmo::Router &router() { return app->router(); }
    NavigationEntry top(const QString &navigator) { return router().stack(navigator).last(); }
    // The callbacks of a screen part: what they are told goes to `heard`.
    velmo::RouteCallbacks callbacks(const QString &who)
    {
        return {[this, who] { heard.append(who + QStringLiteral(" pop-next")); },
                [this, who] { heard.append(who + QStringLiteral(" pop")); },
                [this, who] { heard.append(who + QStringLiteral(" push-next")); }};
    }
    // What one screen part was told since the last look.
    QStringList heardBy(const QString &who)
    {
        QStringList lines = take();
        lines.removeIf(
            [&who](const QString &line) { return !line.startsWith(who + QLatin1Char(' ')); });
        return lines;
    }
    QStringList take()
    {
        QStringList lines;
        lines.swap(heard);
        return lines;
    }

    velmo::AnalyticsSwitches switches;
    velmo::AppProcessState process;
    QStringList heard;
    std::unique_ptr<velmo::AppRouter> app;
};

TEST_F(Observers, ThePlayerHearsPagesCoveringItInEitherNavigator)
{
    router().go(QStringLiteral("/app"));
    router().push(QStringLiteral("/awesome-player"));
    // The player's page stands in the player shell; the main shell's pages cover the shell's
    // entry, which the player passes as its additional route.
    RouteSubscription player(app->routeObserver(), top(AppNavigators::player()),
                             top(AppNavigators::shell()).id, callbacks(QStringLiteral("player")));
    take();

    router().push(QStringLiteral("/awesome-player/edit-sentence"));
    router().pop();
    router().push(QStringLiteral("/word-detail/3"));
    router().pop();
    // Popups and replacements call nothing.
    const quint64 dialog = router().showPopup(AppNavigators::root(), QStringLiteral("dialog"));
    router().closePopup(dialog);
    router().push(QStringLiteral("/word-detail/3"));
    router().replace(QStringLiteral("/word-detail/4"));
    EXPECT_EQ(heardBy(QStringLiteral("player")),
              (QStringList{QStringLiteral("player push-next"), QStringLiteral("player pop-next"),
                           QStringLiteral("player push-next"), QStringLiteral("player pop-next"),
                           QStringLiteral("player push-next")}));
    router().pop();
    EXPECT_EQ(heardBy(QStringLiteral("player")), QStringList{QStringLiteral("player pop-next")});
    // Popping the player's last page takes the whole shell.
    router().pop();
    EXPECT_EQ(heardBy(QStringLiteral("player")), QStringList{QStringLiteral("player pop")});
}

TEST_F(Observers, ObserversHearEachChangeInOrder)
{
    router().go(QStringLiteral("/study-stats"));
    RouteSubscription stats(app->routeObserver(), top(AppNavigators::shell()), std::nullopt,
                            callbacks(QStringLiteral("stats")));
    switches.enableScreenEvents();
    take();
    router().push(QStringLiteral("/word-book"));
    router().pop();
    EXPECT_EQ(take(),
              (QStringList{QStringLiteral("stats push-next"),
                           QStringLiteral("didPush study-stats > word-book"),
                           QStringLiteral("$screen word-book"), QStringLiteral("stats pop-next"),
                           QStringLiteral("didPop word-book > study-stats"),
                           QStringLiteral("$screen study-stats")}));
}

TEST_F(Observers, ScreenViewsWaitForTheirSwitchAndTheForeground)
{
    router().go(QStringLiteral("/study-stats"));
    router().push(QStringLiteral("/word-book"));
    router().pop();
    QStringList lines = take();
    EXPECT_FALSE(lines.join(QLatin1Char(';')).contains(QStringLiteral("$screen")));

    switches.enableScreenEvents();
    process.setAppInBackground(true);
    router().push(QStringLiteral("/word-book"));
    lines = take();
    EXPECT_FALSE(lines.join(QLatin1Char(';')).contains(QStringLiteral("$screen")));
    process.setAppInBackground(false);

    // A dialog sends nothing when it opens, and the page under it when it closes; a page or popup
    // removed without a pop sends nothing.
    const quint64 sheet = router().showPopup(AppNavigators::shell(), QStringLiteral("sheet"));
    const quint64 menu = router().showPopup(AppNavigators::shell(), QStringLiteral("menu"));
    router().closePopup(sheet);
    router().closePopup(menu);
    EXPECT_EQ(take().filter(QStringLiteral("$screen")),
              QStringList{QStringLiteral("$screen word-book")});

    // Unnamed routes are known by their path; shells have no name and send nothing.
    router().push(QStringLiteral("/search/youtube-webview"));
    router().go(QStringLiteral("/practice"));
    EXPECT_EQ(take().filter(QStringLiteral("$screen")),
              (QStringList{QStringLiteral("$screen /search/youtube-webview"),
                           QStringLiteral("$screen practice")}));
}

TEST(ScreenNames, RootAndBlankNames)
{
    using velmo::GatedScreenViewObserver;
    EXPECT_EQ(GatedScreenViewObserver::screenName(QStringLiteral("/")),
              QStringLiteral("root ('/')"));
    EXPECT_EQ(GatedScreenViewObserver::screenName(QStringLiteral(" \t")), std::nullopt);
    EXPECT_EQ(GatedScreenViewObserver::screenName(QString()), std::nullopt);
    EXPECT_EQ(GatedScreenViewObserver::screenName(QStringLiteral("awesome_player")),
              QStringLiteral("awesome_player"));
}

TEST_F(Observers, SubscriptionsWatchPageRoutesOnlyAndEndWithTheirScreenPart)
{
    router().go(QStringLiteral("/study-stats"));
    const quint64 dialog = router().showPopup(AppNavigators::shell(), QStringLiteral("dialog"));
    {
        // A part inside a dialog with no additional route watches nothing.
        RouteSubscription inDialog(app->routeObserver(), router().entry(dialog), std::nullopt,
                                   callbacks(QStringLiteral("dialog")));
        EXPECT_TRUE(inDialog.watchedRoutes().isEmpty());
        router().closePopup(dialog);
        router().push(QStringLiteral("/word-book"));
        router().pop();
    }
    EXPECT_TRUE(take().filter(QStringLiteral("dialog")).isEmpty());

    const NavigationEntry stats = top(AppNavigators::shell());
    RouteSubscription part(app->routeObserver(), stats, stats.id, callbacks(QStringLiteral("old")));
    EXPECT_EQ(part.watchedRoutes(), QList<quint64>{stats.id});
    // New functions replace the old ones: only they are called afterwards.
    part.reset(stats, std::nullopt, callbacks(QStringLiteral("new")));
    router().push(QStringLiteral("/word-book"));
    EXPECT_EQ(take().filter(QStringLiteral("push-next")),
              QStringList{QStringLiteral("new push-next")});
}

} // namespace
