// The router's stacks as widgets over the application's route table: which page widgets are made,
// kept and deleted, what the page factories receive, the fallback pages, the holders that live
// with the player shell, and popups as router entries.

#include "router_test_support.h"

#include "core/router/app_routes.h"
#include "core/router/player_shell_scope.h"
#include "core/router/screen_view_observer.h"
#include "core/widgets/button.h"
#include "core/widgets/dialogs/adaptive_dialog.h"
#include "core/widgets/parts/app_container.h"
#include "core/widgets/router/page_registry.h"
#include "core/widgets/router/router_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace router_test;
using velmo::AdaptiveDialog;
using velmo::AdaptiveDialogOptions;
using velmo::AppNavigators;
using velmo::PageArguments;
using velmo::PageContext;
using velmo::PageKey;
using velmo::PageRegistry;
using velmo::PlayerShellHolder;
using velmo::PopupResult;
using velmo::ProviderLookup;
using velmo::RouterView;

namespace {

QStringList journal;

template<int N>
struct Holder
{
    Holder() { journal.append(QStringLiteral("new %1").arg(N)); }
    void close() { journal.append(QStringLiteral("close %1").arg(N)); }
};

template<int N>
void registerHolder(PageRegistry &pages)
{
    pages.registerPlayerShellHolder<Holder<N>>(
        static_cast<PlayerShellHolder>(N - 1),
        [](ProviderLookup) { return std::make_unique<Holder<N>>(); },
        [](Holder<N> &holder) { holder.close(); });
}

// A page that keeps what the user typed: a line edit named after its page.
QWidget *editorPage(const PageArguments &arguments, PageContext &)
{
    auto *page = new QLineEdit;
    page->setObjectName(velmo::pageKeyName(arguments.page()));
    return page;
}

// A shell page with a bar above its navigators.
QWidget *barShell(const PageArguments &, PageContext &context)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("BarShell"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("bar"), page));
    layout->addWidget(context.childView());
    return page;
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class RouterViewTest : public testing::Test
{
protected:
    void SetUp() override { journal.clear(); }

    RouterView &show(const QString &location)
    {
        view.reset();
        velmo::RouterOptions options;
        options.scopes = pages.scopeFactories();
        router = appRouter(std::move(options));
        EXPECT_TRUE(settled(router->go(location)));
        view = std::make_unique<RouterView>(*router, pages);
        return *view;
    }

    QWidget *current() const { return view->currentPage(); }
    QString currentName() const { return current() ? current()->objectName() : QString(); }
    QString text(const char *child) const
    {
        auto *label = current()->findChild<QLabel *>(QString::fromLatin1(child));
        return label ? label->text() : QStringLiteral("<none>");
    }

    PageRegistry pages;
    std::unique_ptr<velmo::Router> router;
    std::unique_ptr<RouterView> view;
};

TEST_F(RouterViewTest, ATabKeepsItsPageWidgetAndStateWhileAnotherTabShows)
{
    pages.registerPage(PageKey::home, &editorPage);
    pages.registerPage(PageKey::wordBook, &editorPage);
    pages.registerPage(PageKey::scaffoldWithBottomBar, &barShell);
    show(QStringLiteral("/practice"));

    auto *practice = qobject_cast<QLineEdit *>(current());
    ASSERT_NE(practice, nullptr);
    practice->setText(QStringLiteral("draft"));
    // The tab shell's page holds its branches; the home branch is not built before its visit.
    QWidget *shell = practice->parentWidget();
    while (shell && shell->objectName() != QStringLiteral("BarShell"))
        shell = shell->parentWidget();
    ASSERT_NE(shell, nullptr);
    auto *branches = shell->findChild<velmo::ShellNavigatorsView *>();
    ASSERT_NE(branches, nullptr);
    EXPECT_EQ(branches->navigator(0), nullptr);

    EXPECT_TRUE(settled(router->goBranch(0)));
    EXPECT_EQ(currentName(), QStringLiteral("HomePage"));
    ASSERT_NE(branches->navigator(0), nullptr);
    EXPECT_EQ(branches->currentWidget(), branches->navigator(0));

    EXPECT_TRUE(settled(router->goBranch(2)));
    flushDeletes();
    EXPECT_EQ(current(), practice);
    EXPECT_EQ(practice->text(), QStringLiteral("draft"));
    EXPECT_EQ(branches->currentWidget(), branches->navigator(2));
}

TEST_F(RouterViewTest, PageFactoriesGetTheConvertedArguments)
{
    PageArguments received{{}};
    pages.registerPage(
        PageKey::libraryFolder, [&received](const PageArguments &arguments, PageContext &) {
            received = arguments;
            return new QLabel(
                arguments.text(QStringLiteral("title")).value_or(QStringLiteral("<none>")));
        });
    pages.registerPage(PageKey::wordDetail,
                       [&received](const PageArguments &arguments, PageContext &) {
                           received = arguments;
                           return new QLabel;
                       });

    show(QStringLiteral("/library/folder/12?title=Work&backingCollectionId=x"));
    EXPECT_EQ(received.page(), PageKey::libraryFolder);
    EXPECT_EQ(received.integer(QStringLiteral("parentId")), 12);
    EXPECT_EQ(received.text(QStringLiteral("title")), QStringLiteral("Work"));
    EXPECT_FALSE(received.has(QStringLiteral("backingCollectionId")));
    EXPECT_EQ(received.integer(QStringLiteral("backingCollectionId")), std::nullopt);
    QPointer<QWidget> first = current();

    // The same folder with another query: the kept entry's page is made anew for its arguments.
    EXPECT_TRUE(settled(router->go(QStringLiteral("/library/folder/12?title=Home"))));
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(qobject_cast<QLabel *>(current())->text(), QStringLiteral("Home"));

    EXPECT_TRUE(
        settled(router->push(QStringLiteral("/word-detail/7"), QVariant::fromValue(UserWord{7}))));
    EXPECT_EQ(received.integer(QStringLiteral("id")), 7);
    EXPECT_EQ(received.extra<UserWord>(QStringLiteral("userWord")), UserWord{7});
    EXPECT_EQ(received.extra<Podcast>(QStringLiteral("userWord")), std::nullopt);
}

// Where no feature page can be shown, the page scaffold with a back button takes its place.
TEST_F(RouterViewTest, PagesThatCannotBeBuiltShowAFallbackPage)
{
    pages.registerPage(PageKey::studyStats, [](const PageArguments &, PageContext &) -> QWidget * {
        throw std::runtime_error("no statistics");
    });
    pages.registerPage(PageKey::reviewHome,
                       [](const PageArguments &, PageContext &) -> QWidget * { return nullptr; });
    struct Case
    {
        const char *location;
        const char *page;
        const char *title;
        const char *message;
    };
    const Case cases[] = {
        {"/splash", "NotAvailablePage", "SplashPage", "This page is not available yet."},
        {"/study-stats", "NotAvailablePage", "StudyStatsPage", "This page is not available yet."},
        {"/review", "NotAvailablePage", "ReviewHomePage", "This page is not available yet."},
        {"/library/folder/abc", "MissingArgumentsPage", "Batch import",
         "Missing batch import arguments"},
        {"/batch-episode-transcript", "MissingArgumentsPage", "Batch import",
         "Missing batch import arguments"},
        {"/no-such-page", "RouterErrorPage", "Page Not Found", "no route matches /no-such-page"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location);
        show(QString::fromLatin1(c.location));
        ASSERT_NE(current(), nullptr);
        EXPECT_EQ(currentName(), QString::fromLatin1(c.page));
        auto *page = qobject_cast<velmo::AppContainer *>(current());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), QString::fromLatin1(c.title));
        EXPECT_EQ(text("message"), QString::fromLatin1(c.message));
        EXPECT_FALSE(page->backButton()->isHidden());
    }
}

TEST_F(RouterViewTest, BackDeletesThePageThatLeftAndGoKeepsThePagesThatStay)
{
    pages.registerPage(PageKey::listenLists, &editorPage);
    pages.registerPage(PageKey::listenListDetail, &editorPage);
    pages.registerPage(PageKey::listenListSelect, &editorPage);
    show(QStringLiteral("/listen/5/select"));
    const QList<quint64> shellStack = view->rootNavigator().entryIds();
    auto stackPages = [this] {
        QList<QWidget *> widgets;
        for (const velmo::NavigationEntry &entry : router->stack(AppNavigators::shell()))
            widgets.append(view->pageOf(entry.id));
        return widgets;
    };
    const QList<QWidget *> before = stackPages();
    ASSERT_EQ(before.size(), 3); // the lists, the list, its selection
    QPointer<QWidget> select = before.back();

    EXPECT_TRUE(settled(router->go(QStringLiteral("/listen/5/player"))));
    flushDeletes();
    EXPECT_TRUE(select.isNull());
    const QList<QWidget *> after = stackPages();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.mid(0, 2), before.mid(0, 2));
    EXPECT_EQ(currentName(), QStringLiteral("NotAvailablePage"));
    EXPECT_EQ(view->rootNavigator().entryIds(), shellStack);

    // The fallback page's back button pops it; it goes once the event loop turns.
    QPointer<QWidget> player = current();
    QTest::mouseClick(qobject_cast<velmo::AppContainer *>(player.data())->backButton(),
                      Qt::LeftButton);
    EXPECT_FALSE(player.isNull());
    EXPECT_EQ(current(), before[1]);
    flushDeletes();
    EXPECT_TRUE(player.isNull());
    EXPECT_EQ(stackPages(), before.mid(0, 2));
}

TEST_F(RouterViewTest, APageThatNavigatesWhileItIsMadeLeavesTheViewsOnTheNewLocation)
{
    pages.registerPage(PageKey::splash, [](const PageArguments &, PageContext &context) {
        context.router().go(QStringLiteral("/app"));
        return new QLabel;
    });
    pages.registerPage(PageKey::home, &editorPage);
    show(QStringLiteral("/splash"));
    flushDeletes();
    EXPECT_EQ(currentName(), QStringLiteral("HomePage"));
    EXPECT_EQ(view->rootNavigator().entryIds().size(), 1);
    EXPECT_EQ(view->rootNavigator().count(), 1);
}

TEST_F(RouterViewTest, PagesGoAtOnceWhenTheRouterGoesBeforeTheView)
{
    show(QStringLiteral("/word-book"));
    QPointer<QWidget> page = current();
    ASSERT_FALSE(page.isNull());
    router.reset();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(view->currentPage(), nullptr);
    EXPECT_EQ(view->rootNavigator().count(), 0);
}

TEST_F(RouterViewTest, PlayerPagesReadTheHoldersThatLiveWithThePlayerShell)
{
    registerHolder<1>(pages);
    registerHolder<2>(pages);
    registerHolder<3>(pages);
    registerHolder<4>(pages);
    registerHolder<5>(pages);
    registerHolder<6>(pages);
    Holder<3> *seen = nullptr;
    pages.registerPage(PageKey::player, [&seen](const PageArguments &, PageContext &context) {
        velmo::ProviderScope &scope = *context.scope();
        seen = &scope.get<Holder<3>>();
        scope.get<Holder<1>>();
        scope.get<Holder<2>>();
        scope.get<Holder<4>>();
        scope.get<Holder<5>>();
        scope.get<Holder<6>>();
        return new QLabel;
    });
    show(QStringLiteral("/app"));
    EXPECT_TRUE(settled(router->push(QStringLiteral("/awesome-player"))));
    QPointer<QWidget> player = current();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(journal, (QStringList{QStringLiteral("new 3"), QStringLiteral("new 1"),
                                    QStringLiteral("new 2"), QStringLiteral("new 4"),
                                    QStringLiteral("new 5"), QStringLiteral("new 6")}));

    // Pushing the word detail over the player and popping it keeps the holders and the page.
    journal.clear();
    EXPECT_TRUE(settled(router->push(QStringLiteral("/word-detail/3"))));
    EXPECT_TRUE(settled(router->pop()));
    flushDeletes();
    EXPECT_EQ(current(), player);
    EXPECT_TRUE(journal.isEmpty());

    // A tab closes them, last made first.
    EXPECT_TRUE(settled(router->go(QStringLiteral("/discovers"))));
    flushDeletes();
    EXPECT_TRUE(player.isNull());
    EXPECT_EQ(journal, (QStringList{QStringLiteral("close 6"), QStringLiteral("close 5"),
                                    QStringLiteral("close 4"), QStringLiteral("close 2"),
                                    QStringLiteral("close 1"), QStringLiteral("close 3")}));
}

} // namespace

namespace {

class RouterViewPopups : public RouterViewTest
{
protected:
    RouterViewPopups()
        : screenViews(switches, process, [this](const QString &, const velmo::json::Object &p) {
            const auto name = p.find("$screen_name");
            sent.append(name == p.end() ? QStringLiteral("?")
                                        : velmo::json::toQString(name->value().get_string()));
        })
    {
        switches.enableScreenEvents();
        process.setAppInBackground(false);
        pages.registerPage(PageKey::studyStats, &editorPage);
        pages.registerPage(PageKey::wordBook, &editorPage);
    }
    // The open popups complete (dismissed) while `results` is still here.
    void TearDown() override
    {
        view.reset();
        router.reset();
    }

    // Shows the page and opens a dialog over it on `navigator` (the root one when empty).
    QWidget *openDialog(const QString &location, const QString &navigator)
    {
        show(location);
        router->addObserver(&screenViews);
        sent.clear();
        auto *body = new QLabel(QStringLiteral("Sure?"));
        AdaptiveDialogOptions options;
        options.routeName = QStringLiteral("confirm");
        options.navigatorHint = navigator;
        AdaptiveDialog::open(body, current(), std::move(options),
                             [this](PopupResult value) { results.append(value); });
        return body;
    }

    velmo::AnalyticsSwitches switches;
    velmo::AppProcessState process;
    velmo::GatedScreenViewObserver screenViews;
    QStringList sent;
    QList<PopupResult> results;
};

TEST_F(RouterViewPopups, ADialogOverAPageIsAPopupEntryAndClosingItShowsThePageAgain)
{
    QWidget *body = openDialog(QStringLiteral("/study-stats"), AppNavigators::shell());
    QWidget *page = current();
    const QList<velmo::NavigationEntry> stack = router->stack(AppNavigators::shell());
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack.last().kind, velmo::NavigationEntry::Kind::popup);
    EXPECT_EQ(stack.last().name, QStringLiteral("confirm"));
    ASSERT_NE(view->popupLayer(), nullptr);
    EXPECT_EQ(view->popupLayer()->top()->id(), stack.last().id);
    // The page under it stays the current page; a popup push sends no screen view.
    EXPECT_EQ(current(), page);
    EXPECT_TRUE(sent.isEmpty());

    EXPECT_FALSE(velmo::completeDialog(page, 1)); // not inside a popup
    EXPECT_TRUE(velmo::completeDialog(body, 7));
    EXPECT_EQ(results, QList<PopupResult>{QVariant(7)});
    EXPECT_EQ(router->stack(AppNavigators::shell()).size(), 1);
    EXPECT_EQ(sent, QStringList{QStringLiteral("study-stats")});
    EXPECT_EQ(current(), page);

    // A dismissed dialog leaves the stacks the same way.
    openDialog(QStringLiteral("/study-stats"), QString());
    ASSERT_EQ(router->stack(AppNavigators::root()).last().kind,
              velmo::NavigationEntry::Kind::popup);
    EXPECT_TRUE(view->popupLayer()->top()->complete(std::nullopt));
    EXPECT_EQ(results.last(), std::nullopt);
    EXPECT_NE(router->stack(AppNavigators::root()).last().kind,
              velmo::NavigationEntry::Kind::popup);
}

TEST_F(RouterViewPopups, ANavigationThatRemovesThePageClosesItsDialog)
{
    openDialog(QStringLiteral("/study-stats"), AppNavigators::shell());
    ASSERT_EQ(view->popupLayer()->routes().size(), 1);
    EXPECT_TRUE(settled(router->go(QStringLiteral("/word-book"))));
    EXPECT_EQ(results, QList<PopupResult>{std::nullopt});
    EXPECT_TRUE(view->popupLayer()->routes().isEmpty());
    EXPECT_EQ(currentName(), QStringLiteral("WordBookPage"));
    for (const velmo::NavigationEntry &entry : router->shownEntries())
        EXPECT_NE(entry.kind, velmo::NavigationEntry::Kind::popup);

    // A popup over a navigator that is not shown stands over the root navigator's top.
    openDialog(QStringLiteral("/word-book"), AppNavigators::player());
    EXPECT_EQ(router->stack(AppNavigators::root()).last().name, QStringLiteral("confirm"));
}

} // namespace
