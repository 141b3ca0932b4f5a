// What lives with the router's entries: the holders of the main shell and the player shell, and
// the exit guard that may keep the player from being left.

#include "router_test_support.h"

#include "core/async/async_event.h"
#include "core/router/app_routes.h"
#include "core/router/player_shell_scope.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace router_test;
using velmo::AppNavigators;
using velmo::PlayerShellHolder;
using velmo::ProviderLookup;
using velmo::ProviderScope;
using velmo::Router;

namespace {

QStringList journal;

template<int N>
struct Holder
{
    Holder() { journal.append(QStringLiteral("new %1").arg(N)); }
    void close() { journal.append(QStringLiteral("close %1").arg(N)); }
};
// The main shell's discovery holder.
using DiscoveryHolder = Holder<0>;

template<int N>
void addHolder(velmo::PlayerShellScopeRecipe &recipe)
{
    recipe.add<Holder<N>>(
        static_cast<PlayerShellHolder>(N - 1),
        [](ProviderLookup scope) {
            // Every holder is made inside the main shell's scope, from the one before it.
            scope.get<DiscoveryHolder>();
            if constexpr (N > 1)
                scope.get<Holder<N - 1>>();
            return std::make_unique<Holder<N>>();
        },
        [](Holder<N> &holder) { holder.close(); });
}

velmo::RouterOptions withHolders()
{
    velmo::RouterOptions options;
    options.scopes[velmo::ScopeKind::mainShell] = [](const velmo::RouteScopeRequest &request) {
        auto scope = std::make_unique<ProviderScope>(request.outer);
        scope->eager<DiscoveryHolder>(
            [](ProviderLookup) { return std::make_unique<DiscoveryHolder>(); },
            [](DiscoveryHolder &holder) { holder.close(); });
        return scope;
    };
    velmo::PlayerShellScopeRecipe recipe;
    addHolder<1>(recipe);
    addHolder<2>(recipe);
    addHolder<3>(recipe);
    addHolder<4>(recipe);
    addHolder<5>(recipe);
    addHolder<6>(recipe);
    options.scopes[velmo::ScopeKind::playerShell] = recipe.factory();
    return options;
}

class Scopes : public testing::Test
{
protected:
    void SetUp() override { journal.clear(); }

    // The scope of the player shell shown, read by a page.
    ProviderScope &playerScope()
    {
        for (const velmo::NavigationEntry &entry : router->stack(AppNavigators::shell())) {
            if (entry.page.page == velmo::PageKey::playerShellScope)
                return *router->scope(entry.id);
        }
        throw std::runtime_error("no player shell");
    }
    void readAllSix()
    {
        ProviderScope &scope = playerScope();
        scope.get<Holder<3>>();
        scope.get<Holder<6>>();
    }

    std::unique_ptr<Router> router = appRouter(withHolders());
};

TEST_F(Scopes, TheMainShellsHolderLivesAsLongAsTheShell)
{
    settled(router->go(QStringLiteral("/app")));
    EXPECT_EQ(journal, QStringList{QStringLiteral("new 0")});
    settled(router->go(QStringLiteral("/settings-about")));
    settled(router->go(QStringLiteral("/auth")));
    EXPECT_EQ(journal, (QStringList{QStringLiteral("new 0"), QStringLiteral("close 0")}));
}

TEST_F(Scopes, PlayerHoldersAreMadeOnFirstReadAndKeptUnderPushedPages)
{
    settled(router->go(QStringLiteral("/app")));
    settled(router->push(QStringLiteral("/awesome-player?transcriptId=5")));
    EXPECT_EQ(journal, QStringList{QStringLiteral("new 0")});
    readAllSix();
    // A holder's creation reads the earlier ones; each is made once.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("new 0"), QStringLiteral("new 1"),
                                    QStringLiteral("new 2"), QStringLiteral("new 3"),
                                    QStringLiteral("new 4"), QStringLiteral("new 5"),
                                    QStringLiteral("new 6")}));
    journal.clear();
    settled(router->push(QStringLiteral("/awesome-player/edit-sentence")));
    settled(router->pop());
    settled(router->push(QStringLiteral("/word-detail/3")));
    settled(router->pop());
    readAllSix();
    EXPECT_TRUE(journal.isEmpty()) << journal.join(QStringLiteral(", ")).toStdString();

    // Going to a tab closes them, last made first; the next player gets new ones.
    settled(router->go(QStringLiteral("/practice")));
    EXPECT_EQ(journal, (QStringList{QStringLiteral("close 6"), QStringLiteral("close 5"),
                                    QStringLiteral("close 4"), QStringLiteral("close 3"),
                                    QStringLiteral("close 2"), QStringLiteral("close 1")}));
    journal.clear();
    settled(router->push(QStringLiteral("/awesome-player")));
    playerScope().get<Holder<1>>();
    EXPECT_EQ(journal, QStringList{QStringLiteral("new 1")});
}

TEST(PlayerShellScopeRecipe, TakesTheSixHoldersInOrder)
{
    velmo::PlayerShellScopeRecipe recipe;
    EXPECT_THROW(addHolder<2>(recipe), std::logic_error);
    addHolder<1>(recipe);
    EXPECT_THROW(recipe.factory(), std::logic_error);
}

// An exit guard whose answer the test gives when it likes.
struct Answer
{
    velmo::AsyncEvent given;
    std::optional<bool> value;
    QStringList asked;

    void give(bool allow)
    {
        value = allow;
        given.notifyAll();
    }
};

QCoro::Task<bool> waitFor(Answer *answer)
{
    while (!answer->value)
        co_await answer->given.wait();
    co_return *answer->value;
}

class ExitGuards : public testing::Test
{
protected:
    void SetUp() override
    {
        velmo::RouterOptions options;
        options.exitGuards[velmo::ExitGuardKind::playerLocalImport] =
            [this](velmo::RouteState state) {
                answer.asked.append(state.location.toString());
                return waitFor(&answer);
            };
        router = appRouter(std::move(options));
        settled(router->go(QStringLiteral("/app")));
        settled(router->push(QStringLiteral("/awesome-player?filePath=a.mp4")));
    }

    Answer answer;
    std::unique_ptr<Router> router;
};

TEST_F(ExitGuards, AreAskedBeforeThePageLeavesAndARefusalStays)
{
    settled(router->push(QStringLiteral("/awesome-player/edit-sentence")));
    // Leaving the editor leaves the player standing: nothing to ask.
    EXPECT_TRUE(settled(router->pop()));
    EXPECT_TRUE(answer.asked.isEmpty());

    QCoro::Task<bool> leaving = router->go(QStringLiteral("/discovers"));
    EXPECT_EQ(answer.asked, QStringList{QStringLiteral("/awesome-player?filePath=a.mp4")});
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/awesome-player?filePath=a.mp4"));
    // The player's confirmation is a dialog over the whole window; showing and closing it does not
    // drop the navigation waiting for the answer.
    const quint64 dialog = router->showPopup(AppNavigators::root(), QStringLiteral("confirm"));
    router->closePopup(dialog);
    answer.give(false);
    EXPECT_FALSE(velmo::testing::awaitTask(std::move(leaving)));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/awesome-player?filePath=a.mp4"));

    answer.value.reset();
    QCoro::Task<bool> popping = router->pop();
    answer.give(true);
    EXPECT_TRUE(velmo::testing::awaitTask(std::move(popping)));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/app"));
    EXPECT_EQ(answer.asked.size(), 2);
}

TEST_F(ExitGuards, ANavigationStartedMeanwhileDropsTheWaitingOne)
{
    QCoro::Task<bool> leaving = router->go(QStringLiteral("/discovers"));
    EXPECT_TRUE(settled(router->push(QStringLiteral("/word-detail/1"))));
    answer.give(true);
    EXPECT_FALSE(velmo::testing::awaitTask(std::move(leaving)));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/word-detail/1"));
}

TEST_F(ExitGuards, ARouterGoneMeanwhileDropsTheNavigation)
{
    QCoro::Task<bool> leaving = router->go(QStringLiteral("/discovers"));
    router.reset();
    answer.give(true);
    EXPECT_FALSE(velmo::testing::awaitTask(std::move(leaving)));
}

} // namespace
