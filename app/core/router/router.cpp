#include "core/router/router.h"
#include "core/router/router_entries.h"

#include "core/logging/log.h"
#include "core/router/page_arguments.h"
#include "core/router/router_log.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <utility>

namespace velmo {

namespace {

void logNavigationError(const QString &location, const QString &error)
{
    qCWarning(lcRouter).noquote() << logEvent(
        QStringLiteral("navigation_error"),
        {{QStringLiteral("location"), location}, {QStringLiteral("error"), error}});
}

bool isPage(const RouteMatchStep &step)
{
    return step.node->kind == RouteNodeKind::page;
}

} // namespace

QString Router::initialLocation(const QString &platformDefaultRoute)
{
    if (platformDefaultRoute.isEmpty() || platformDefaultRoute == QStringLiteral("/"))
        return QStringLiteral("/splash");
    return platformDefaultRoute;
}

Router::Router(const RouteTable &table, RouterOptions options, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_options(std::move(options))
    , m_root(std::make_unique<Navigator>())
{
    m_root->key = m_table.rootNavigator();
}

Router::~Router()
{
    // Holders close from the top of the stacks down, as if every page left.
    m_lifetime.release();
    for (auto it = m_root->entries.rbegin(); it != m_root->entries.rend(); ++it)
        closeScopes(**it);
}

void Router::addObserver(NavigationObserver *observer)
{
    m_observers.push_back(observer);
}

void Router::removeObserver(NavigationObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

QCoro::Task<bool> Router::start(QString platformDefaultRoute)
{
    return navigate(Request{Op::go, initialLocation(platformDefaultRoute), {}});
}

QCoro::Task<bool> Router::go(QString location, QVariant extra)
{
    return navigate(Request{Op::go, std::move(location), std::move(extra)});
}

QCoro::Task<bool> Router::push(QString location, QVariant extra)
{
    return navigate(Request{Op::push, std::move(location), std::move(extra)});
}

QCoro::Task<bool> Router::replace(QString location, QVariant extra)
{
    return navigate(Request{Op::replace, std::move(location), std::move(extra)});
}

QCoro::Task<bool> Router::goNamed(QString name, QMap<QString, QString> pathParameters,
                                  QMap<QString, QString> query, QVariant extra)
{
    return navigateNamed(Op::go, std::move(name), std::move(pathParameters), std::move(query),
                         std::move(extra));
}

QCoro::Task<bool> Router::pushNamed(QString name, QMap<QString, QString> pathParameters,
                                    QMap<QString, QString> query, QVariant extra)
{
    return navigateNamed(Op::push, std::move(name), std::move(pathParameters), std::move(query),
                         std::move(extra));
}

QCoro::Task<bool> Router::navigateNamed(Op op, QString name, QMap<QString, QString> pathParameters,
                                        QMap<QString, QString> query, QVariant extra)
{
    const std::optional<QString> location = namedLocation(name, pathParameters, query);
    if (!location) {
        logNavigationError(name, QStringLiteral("no route of this name, or a parameter missing"));
        co_return false;
    }
    Request request{op, *location, std::move(extra)};
    co_return co_await navigate(std::move(request));
}

QCoro::Task<bool> Router::goBranch(int index)
{
    Entry *shell = shownStatefulShell();
    if (!shell || index < 0 || static_cast<std::size_t>(index) >= shell->navigators.size())
        return navigate(Request{Op::nothing, {}, {}});
    // A branch visited before comes back with its whole stack; its top page's location is
    // redirected like any other.
    const Navigator &branch = *shell->navigators[static_cast<std::size_t>(index)];
    for (auto it = branch.entries.rbegin(); it != branch.entries.rend(); ++it) {
        if ((*it)->isPopup() || (*it)->isShell())
            continue;
        return navigate(Request{Op::restoreBranch, (*it)->state.location.toString(),
                                (*it)->state.extra, index});
    }
    return navigate(Request{Op::go, m_table.branchLocation(shell->route, index), {}});
}

QCoro::Task<bool> Router::pop()
{
    return navigate(Request{Op::pop, {}, {}});
}

bool Router::canPop() const
{
    const std::vector<Navigator *> navigators = shownNavigators();
    return std::any_of(navigators.begin(), navigators.end(),
                       [](const Navigator *navigator) { return navigator->entries.size() > 1; });
}

QCoro::Task<bool> Router::navigate(Request request)
{
    const LifetimeToken alive = m_lifetime.token();
    std::optional<Resolved> resolved;
    if (request.op != Op::pop && request.op != Op::nothing)
        resolved = resolve(request.location, request.extra);
    // Shows a redirected branch location as any other.
    if (request.op == Op::restoreBranch &&
        resolved->location.toString() != RouteLocation::parse(request.location).toString())
        request.op = Op::go;
    GenerationToken generation;
    bool started = false;
    quint64 popTarget = 0;
    std::set<quint64> allowed;
    for (;;) {
        std::optional<PendingGuard> pending;
        {
            Plan plan = makePlan(request, resolved ? &*resolved : nullptr, popTarget);
            if (!plan.valid)
                co_return false;
            if (!started) {
                started = true;
                generation = plan.popupOnly ? m_generation.current() : m_generation.next();
            }
            pending = nextGuard(plan, allowed);
            if (!pending) {
                apply(std::move(plan));
                co_return true;
            }
        }
        const quint64 asked = pending->entryId;
        QCoro::Task<bool> asking = pending->guard(pending->state);
        const bool allow = co_await std::move(asking);
        if (!alive || !generation.isCurrent() || !allow)
            co_return false;
        allowed.insert(asked);
    }
}

Router::Resolved Router::resolve(const QString &text, const QVariant &extra) const
{
    Resolved resolved;
    resolved.extra = extra;
    RouteLocation location = RouteLocation::parse(text);
    QStringList visited{location.toString()};
    int redirects = 0;
    for (;;) {
        resolved.location = location;
        std::optional<QString> target;
        if (m_options.redirect) {
            RouteState top;
            top.location = location;
            top.matchedLocation = location.path();
            top.extra = extra;
            target = m_options.redirect(top);
            if (target && RouteLocation::parse(*target).toString() == location.toString())
                target.reset();
        }
        if (!target) {
            std::optional<RouteMatchChain> chain = m_table.match(location, extra);
            if (!chain) {
                resolved.error = QStringLiteral("no route matches ") + location.toString();
                logNavigationError(location.toString(), resolved.error);
                return resolved;
            }
            for (const RouteMatchStep &step : *chain) {
                if (!step.node->redirect)
                    continue;
                target = step.node->redirect(step.state, m_options.extraTypes);
                if (target && RouteLocation::parse(*target).toString() == location.toString())
                    target.reset();
                if (target)
                    break;
            }
            if (!target) {
                resolved.chain = std::move(chain);
                return resolved;
            }
        }
        location = RouteLocation::parse(*target);
        const QString next = location.toString();
        if (visited.contains(next)) {
            resolved.error = QStringLiteral("redirect loop: ") +
                             visited.join(QStringLiteral(" -> ")) + QStringLiteral(" -> ") + next;
        } else if (++redirects > kRedirectLimit) {
            resolved.error = QStringLiteral("too many redirects: ") +
                             visited.join(QStringLiteral(" -> ")) + QStringLiteral(" -> ") + next;
        }
        if (!resolved.error.isEmpty()) {
            resolved.location = location;
            logNavigationError(text, resolved.error);
            return resolved;
        }
        visited.append(next);
    }
}

Router::Plan Router::makePlan(const Request &request, const Resolved *resolved, quint64 &popTarget)
{
    Plan plan;
    switch (request.op) {
    case Op::restoreBranch:
    case Op::go:
        if (!resolved->chain)
            planError(plan, *resolved, true);
        else
            planGo(plan, *m_root, *resolved->chain, 0);
        break;
    case Op::push:
        if (!resolved->chain)
            planError(plan, *resolved, false);
        else
            planPush(plan, *m_root, *resolved->chain, 0, nullptr);
        break;
    case Op::replace: {
        quint64 target = popTarget;
        if (!resolved->chain) {
            planError(plan, *resolved, false);
            break;
        }
        if (!planPop(plan, target)) {
            // Nothing can leave: the location is shown as by go.
            plan = Plan();
            planGo(plan, *m_root, *resolved->chain, 0);
            break;
        }
        popTarget = target;
        Navigator *leavingNavigator = plan.changes.front().navigator;
        const Entry *leaving = leavingNavigator->entries.back().get();
        Plan pushed;
        planPush(pushed, *m_root, *resolved->chain, 0, leaving);
        for (NavigatorChange &change : pushed.changes) {
            if (change.navigator == leavingNavigator) {
                plan.changes.front().added = std::move(change.added);
                plan.changes.front().reportReplace = true;
            } else {
                plan.changes.push_back(std::move(change));
            }
        }
        plan.branchSwitches = std::move(pushed.branchSwitches);
        break;
    }
    case Op::pop:
        plan.valid = planPop(plan, popTarget);
        break;
    case Op::nothing:
        plan.valid = false;
        break;
    }
    if (request.op == Op::restoreBranch && resolved->chain)
        keepBranchStack(plan, *resolved->chain, request.branch);
    return plan;
}

void Router::keepBranchStack(Plan &plan, const RouteMatchChain &chain, int branch)
{
    Entry *shell = shownStatefulShell();
    const bool unchanged = shell && std::any_of(chain.begin(), chain.end(), [&](const auto &step) {
                               return step.node == shell->route && step.branch == branch;
                           });
    if (!unchanged)
        return;
    const Navigator *kept = shell->navigators[static_cast<std::size_t>(branch)].get();
    std::erase_if(plan.changes,
                  [kept](const NavigatorChange &change) { return change.navigator == kept; });
    std::erase_if(plan.updates, [kept](const auto &update) {
        return std::any_of(kept->entries.begin(), kept->entries.end(),
                           [&](const auto &entry) { return entry.get() == update.first; });
    });
}

void Router::planGo(Plan &plan, Navigator &navigator, const RouteMatchChain &chain,
                    std::size_t from)
{
    std::size_t keep = 0;
    std::size_t scan = 0;
    std::size_t step = from;
    Entry *keptShell = nullptr;
    std::size_t shellStep = 0;
    while (step < chain.size()) {
        while (scan < navigator.entries.size() && navigator.entries[scan]->isPopup())
            ++scan;
        if (scan == navigator.entries.size())
            break;
        Entry &entry = *navigator.entries[scan];
        const RouteMatchStep &wanted = chain[step];
        const bool same =
            entry.route == wanted.node && entry.kind != NavigationEntry::Kind::error &&
            (entry.isShell() || entry.state.matchedLocation == wanted.state.matchedLocation);
        if (!same)
            break;
        // The entry stays, with the popups over it.
        ++scan;
        while (scan < navigator.entries.size() && navigator.entries[scan]->isPopup())
            ++scan;
        keep = scan;
        if (entry.isShell()) {
            keptShell = &entry;
            shellStep = step;
            step = chain.size();
            break;
        }
        if (entry.state.location.toString() != wanted.state.location.toString() ||
            entry.state.extra != wanted.state.extra)
            plan.updates.emplace_back(&entry, wanted);
        ++step;
    }
    NavigatorChange change;
    change.navigator = &navigator;
    change.keep = keep;
    if (step < chain.size())
        appendSteps(change.added, chain, step, false);
    if (keep < navigator.entries.size() || !change.added.empty())
        plan.changes.push_back(std::move(change));
    if (keptShell) {
        const int branch = std::max(0, chain[shellStep].branch);
        if (keptShell->route->kind == RouteNodeKind::statefulShell &&
            keptShell->currentBranch != branch)
            plan.branchSwitches.emplace_back(keptShell, branch);
        planGo(plan, *keptShell->navigators[static_cast<std::size_t>(branch)], chain,
               shellStep + 1);
    }
}

void Router::planPush(Plan &plan, Navigator &navigator, const RouteMatchChain &chain,
                      std::size_t from, const Entry *leaving)
{
    std::size_t step = from;
    // Only the location's own page is pushed, not the pages of its parent routes.
    while (step + 1 < chain.size() && isPage(chain[step]))
        ++step;
    const RouteMatchStep &wanted = chain[step];
    if (!isPage(wanted)) {
        Entry *top = nullptr;
        for (auto it = navigator.entries.rbegin(); it != navigator.entries.rend(); ++it) {
            if ((*it)->isPopup() || it->get() == leaving)
                continue;
            top = it->get();
            break;
        }
        if (top && top->route == wanted.node && top->isShell()) {
            const int branch = std::max(0, wanted.branch);
            if (wanted.node->kind == RouteNodeKind::statefulShell && top->currentBranch != branch)
                plan.branchSwitches.emplace_back(top, branch);
            planPush(plan, *top->navigators[static_cast<std::size_t>(branch)], chain, step + 1,
                     leaving);
            return;
        }
    }
    NavigatorChange change;
    change.navigator = &navigator;
    change.keep = navigator.entries.size();
    appendSteps(change.added, chain, step, true);
    plan.changes.push_back(std::move(change));
}

bool Router::planPop(Plan &plan, quint64 &target)
{
    const std::vector<Navigator *> navigators = shownNavigators();
    for (auto it = navigators.rbegin(); it != navigators.rend(); ++it) {
        Navigator &navigator = **it;
        if (navigator.entries.size() < 2)
            continue;
        const Entry &top = *navigator.entries.back();
        if (target != 0 && top.id != target)
            return false;
        target = top.id;
        NavigatorChange change;
        change.navigator = &navigator;
        change.keep = navigator.entries.size() - 1;
        plan.popupOnly = top.isPopup();
        plan.changes.push_back(std::move(change));
        return true;
    }
    return false;
}

void Router::planError(Plan &plan, const Resolved &resolved, bool replaceAll)
{
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->kind = NavigationEntry::Kind::error;
    entry->state.location = resolved.location;
    entry->state.matchedLocation = resolved.location.path();
    entry->state.extra = resolved.extra;
    entry->page = PageRequest{PageKey::routerError, {{QStringLiteral("error"), resolved.error}}};
    entry->navigator = m_root->key;
    NavigatorChange change;
    change.navigator = m_root.get();
    change.keep = replaceAll ? 0 : m_root->entries.size();
    change.added.push_back(std::move(entry));
    plan.changes.push_back(std::move(change));
}

std::optional<Router::PendingGuard> Router::nextGuard(const Plan &plan,
                                                      const std::set<quint64> &allowed) const
{
    // The leaving entries from the top down, each shell's inner entries before the shell.
    std::optional<PendingGuard> found;
    std::function<bool(const Entry &)> visit = [&](const Entry &entry) {
        for (auto navigator = entry.navigators.rbegin(); navigator != entry.navigators.rend();
             ++navigator) {
            for (auto it = (*navigator)->entries.rbegin(); it != (*navigator)->entries.rend();
                 ++it) {
                if (visit(**it))
                    return true;
            }
        }
        if (!entry.route || entry.route->exitGuard == ExitGuardKind::none ||
            allowed.count(entry.id))
            return false;
        const auto guard = m_options.exitGuards.find(entry.route->exitGuard);
        if (guard == m_options.exitGuards.end() || !guard->second)
            return false;
        found = PendingGuard{entry.id, guard->second, entry.state};
        return true;
    };
    for (auto change = plan.changes.rbegin(); change != plan.changes.rend(); ++change) {
        const auto &entries = change->navigator->entries;
        for (std::size_t i = entries.size(); i > change->keep; --i) {
            if (visit(*entries[i - 1]))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace velmo
