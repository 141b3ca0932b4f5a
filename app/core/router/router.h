#pragma once

// The application's one router: every screen is reached through it by a location or by a route
// name. It holds no widget; the user interface shows what its navigators hold and calls its
// operations.
//
// Navigators and page stacks. The root navigator holds the top-level pages; a shell route's entry
// holds a navigator of its own, and a stateful shell's entry one navigator per branch, of which
// one is shown. Each navigator has a stack of entries (pages, shells, popups).
//
// Operations:
// - go(location): the stacks become what the location matches (a child route's page stands on
//   its parent's page). Entries that stay (the same route at the same matched location) are kept
//   with their id, their holders and their state; so are the branches a location does not
//   touch, and a branch is built on its first visit only. A popup stays while the entry below it
//   stays.
// - push(location): the location's page goes on top of its navigator (only the page, not its
//   parent pages), inside the shells on top when they are the location's shells, else inside
//   new ones.
// - replace(location): the entry pop() would remove goes, the location is pushed in its place.
// - pop(): the top entry of the deepest shown navigator that holds more than one goes; a
//   navigator left with one entry gives way to its parent, so popping the only page of a shell
//   removes the shell. Nothing can pop when every shown navigator holds one entry.
// - goBranch(i): the stateful shell shown shows branch i again as it was left (its first route
//   when never visited).
// - showPopup / closePopup: dialogs, sheets and menus, which are entries but not page routes.
//
// Every navigation by location is first redirected: the global redirect, then the redirects of
// the matched routes from the outside in, each result evaluated again; a redirect to the
// location itself is none. More than kRedirectLimit redirects in a row, or a location visited
// twice in one chain, show the router's error page, as does a location no route matches.
//
// Exit guards: before entries leave the stacks (by go, replace or pop), the guard of every
// leaving route that has one is asked; a refusal cancels the whole navigation. A navigation that
// waits for a guard is dropped when another one (other than a popup's) started meanwhile, or
// the router went away.
//
// Entries of routes with a scope kind get a ProviderScope from the factory registered for that
// kind when they enter the stacks (its eager entries built at once), inside the scope of the
// nearest entry around them (or the root scope), and it is closed when they leave.
//
// Observers hear every navigator's changes once a navigation is applied (navigation_observer.h);
// then `changed` is emitted.

#include "core/async/generation.h"
#include "core/async/lifetime_guard.h"
#include "core/router/navigation_observer.h"
#include "core/router/route_table.h"
#include "core/scope/provider_scope.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace velmo {

// Asked before a page of the route leaves the stacks: true allows leaving, false stays.
using ExitGuard = std::function<QCoro::Task<bool>(RouteState)>;
// The top-level redirect: sees the whole location (matchedLocation is its path).
using GlobalRedirect = std::function<std::optional<QString>(const RouteState &)>;

struct RouteScopeRequest
{
    const RouteState &state;
    const PageRequest &page;
    // The scope around the entry: the nearest enclosing entry's, or the router's root scope.
    ProviderScope *outer;
};
// Creates the scope of an entry; the router starts it, closes it and destroys it.
using RouteScopeFactory = std::function<std::unique_ptr<ProviderScope>(const RouteScopeRequest &)>;

struct RouterOptions
{
    GlobalRedirect redirect;
    RouteExtraTypes extraTypes;
    std::map<ExitGuardKind, ExitGuard> exitGuards;
    // The scope that entry scopes look up beyond their own; may be null.
    ProviderScope *rootScope = nullptr;
    std::map<ScopeKind, RouteScopeFactory> scopes;
};

class Router : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRedirectLimit = 5;

    // The location a run starts at: "/splash", or the default route the platform reports when it
    // is another one than "/".
    static QString initialLocation(const QString &platformDefaultRoute = {});

    // `table` must outlive the router.
    Router(const RouteTable &table, RouterOptions options, QObject *parent = nullptr);
    ~Router() override;
    Router(const Router &) = delete;
    Router &operator=(const Router &) = delete;

    const RouteTable &table() const { return m_table; }
    const RouteExtraTypes &extraTypes() const { return m_options.extraTypes; }

    // Observers are told in the order added; each must stay until removed or the router goes.
    void addObserver(NavigationObserver *observer);
    void removeObserver(NavigationObserver *observer);

    // Each completes with true once the navigation is applied, false when it was refused by an
    // exit guard, dropped, or had nothing to do (pop). Without a waiting exit guard they are
    // applied before they return; nobody needs to await them.
    QCoro::Task<bool> start(QString platformDefaultRoute = {});
    QCoro::Task<bool> go(QString location, QVariant extra = {});
    QCoro::Task<bool> push(QString location, QVariant extra = {});
    QCoro::Task<bool> replace(QString location, QVariant extra = {});
    // By route name; false without navigating for an unknown name or a missing parameter.
    QCoro::Task<bool> goNamed(QString name, QMap<QString, QString> pathParameters = {},
                              QMap<QString, QString> query = {}, QVariant extra = {});
    QCoro::Task<bool> pushNamed(QString name, QMap<QString, QString> pathParameters = {},
                                QMap<QString, QString> query = {}, QVariant extra = {});
    QCoro::Task<bool> goBranch(int index);
    QCoro::Task<bool> pop();
    bool canPop() const;

    std::optional<QString> namedLocation(const QString &name,
                                         const QMap<QString, QString> &pathParameters = {},
                                         const QMap<QString, QString> &query = {}) const
    {
        return m_table.namedLocation(name, pathParameters, query);
    }

    // A popup on top of the shown navigator of that key; its id, or 0 when no such navigator is
    // shown.
    quint64 showPopup(const QString &navigator, const QString &name);
    // Removes a popup (a pop when it is on top); false when there is none of that id.
    bool closePopup(quint64 id);

    // The location of the page shown on top (popups left aside).
    QString currentLocation() const;
    std::optional<NavigationEntry> currentPage() const;
    // The shown entries from the root down, the topmost of each shown navigator (popups
    // included).
    QList<NavigationEntry> shownEntries() const;
    // The stack of the topmost navigator of that key (also a branch that is not shown); empty
    // when there is none.
    QList<NavigationEntry> stack(const QString &navigator) const;
    // A navigator of that key stands in the stacks and holds a page.
    bool hasNavigator(const QString &navigator) const;
    // The branch the shown stateful shell shows; nothing when none is shown.
    std::optional<int> currentBranch() const;
    std::optional<NavigationEntry> entry(quint64 id) const;
    // The scope of an entry; null when it has none.
    ProviderScope *scope(quint64 entryId) const;
    // The scope a page of the entry reads its holders from: the entry's own, else that of the
    // nearest entry around it that has one, else the root scope; null when there is none.
    ProviderScope *scopeAround(quint64 entryId) const;

    // What a user interface shows inside a shell entry: its navigators (one for a shell, one per
    // branch of a stateful shell, in branch order; none for other entries), the stack of each
    // (a branch not visited yet holds none) and the branch shown (0 for a shell).
    int navigatorCount(quint64 shellEntryId) const;
    QList<NavigationEntry> shellStack(quint64 shellEntryId, int navigator = 0) const;
    int shellBranch(quint64 shellEntryId) const;

Q_SIGNALS:
    // A navigation was applied, or a popup shown or closed.
    void changed();

private:
    struct Entry;
    struct Navigator;
    struct NavigatorChange;
    struct Plan;
    struct Event;
    struct PendingGuard;
    enum class Op { go, push, replace, pop, restoreBranch, nothing };
    struct Request
    {
        Op op = Op::go;
        QString location;
        QVariant extra;
        // restoreBranch: the branch whose stack stays as it is.
        int branch = -1;
    };
    struct Resolved
    {
        std::optional<RouteMatchChain> chain;
        QString error;
        RouteLocation location;
        QVariant extra;
    };

    QCoro::Task<bool> navigate(Request request);
    QCoro::Task<bool> navigateNamed(Op op, QString name, QMap<QString, QString> pathParameters,
                                    QMap<QString, QString> query, QVariant extra);
    Resolved resolve(const QString &location, const QVariant &extra) const;
    Plan makePlan(const Request &request, const Resolved *resolved, quint64 &popTarget);
    void planGo(Plan &plan, Navigator &navigator, const RouteMatchChain &chain, std::size_t from);
    void planPush(Plan &plan, Navigator &navigator, const RouteMatchChain &chain, std::size_t from,
                  const Entry *leaving);
    bool planPop(Plan &plan, quint64 &target);
    void planError(Plan &plan, const Resolved &resolved, bool replaceAll);
    void keepBranchStack(Plan &plan, const RouteMatchChain &chain, int branch);
    // The stateful shell on top of a shown navigator; null when none is shown.
    Entry *shownStatefulShell() const;
    std::optional<PendingGuard> nextGuard(const Plan &plan, const std::set<quint64> &allowed) const;
    void apply(Plan plan);

    std::unique_ptr<Entry> makeEntry(const RouteMatchStep &step);
    void appendSteps(std::vector<std::unique_ptr<Entry>> &out, const RouteMatchChain &chain,
                     std::size_t from, bool leafOnly);
    void createScopes(Navigator &navigator, ProviderScope *outer);
    void closeScopes(Entry &entry);
    NavigationEntry snapshot(const Entry &entry) const;
    void dispatch(const std::vector<Event> &events);

    // The shown navigators from the root down.
    std::vector<Navigator *> shownNavigators() const;
    Entry *findEntry(quint64 id, Navigator **holder = nullptr) const;
    Navigator *findNavigator(const QString &key) const;

    const RouteTable &m_table;
    RouterOptions m_options;
    std::unique_ptr<Navigator> m_root;
    std::vector<NavigationObserver *> m_observers;
    quint64 m_nextId = 1;
    Generation m_generation;
    LifetimeGuard m_lifetime{"The router"};
};

} // namespace velmo
