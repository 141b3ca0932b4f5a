// The router's stacks: applying a plan, making and closing entries, popups and what is shown.

#include "core/router/router.h"

#include "core/logging/log.h"
#include "core/router/page_arguments.h"
#include "core/router/router_entries.h"
#include "core/router/router_log.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace velmo {

namespace {

void logScopeFailure(const QString &route, const char *step, const char *error)
{
    qCCritical(lcRouter).noquote()
        << logEvent(QStringLiteral("route_scope_failed"),
                    {{QStringLiteral("route"), route},
                     {QStringLiteral("step"), QString::fromLatin1(step)},
                     {QStringLiteral("error"), QString::fromUtf8(error)}});
}

} // namespace

void Router::apply(Plan plan)
{
    std::vector<Event> events;
    std::vector<std::unique_ptr<Entry>> removed;
    auto previousOf = [this](const Navigator &navigator,
                             std::size_t index) -> std::optional<NavigationEntry> {
        if (index == 0)
            return std::nullopt;
        return snapshot(*navigator.entries[index - 1]);
    };
    // The first pages of a new shell's navigators are pushed into them.
    std::function<void(const Entry &)> reportInner = [&](const Entry &entry) {
        for (const auto &inner : entry.navigators) {
            for (std::size_t i = 0; i < inner->entries.size(); ++i) {
                events.push_back(
                    {Event::Type::push, snapshot(*inner->entries[i]), previousOf(*inner, i)});
                reportInner(*inner->entries[i]);
            }
        }
    };
    for (NavigatorChange &change : plan.changes) {
        Navigator &navigator = *change.navigator;
        std::vector<std::unique_ptr<Entry>> leaving;
        for (std::size_t i = change.keep; i < navigator.entries.size(); ++i)
            leaving.push_back(std::move(navigator.entries[i]));
        navigator.entries.resize(change.keep);
        const std::optional<NavigationEntry> below =
            change.keep > 0 ? std::optional(snapshot(*navigator.entries.back())) : std::nullopt;
        auto belowLeaving = [&](std::size_t i) -> std::optional<NavigationEntry> {
            return i == 0 ? below : std::optional(snapshot(*leaving[i - 1]));
        };
        const bool replacing = change.reportReplace && leaving.size() == 1 && !change.added.empty();
        if (replacing) {
            events.push_back({Event::Type::replace, snapshot(*change.added.front()),
                              snapshot(*leaving.front())});
        } else if (change.added.empty() && !leaving.empty()) {
            events.push_back({Event::Type::pop, snapshot(*leaving.back()), below});
            for (std::size_t i = leaving.size() - 1; i > 0; --i)
                events.push_back(
                    {Event::Type::remove, snapshot(*leaving[i - 1]), belowLeaving(i - 1)});
        } else {
            for (std::size_t i = leaving.size(); i > 0; --i)
                events.push_back(
                    {Event::Type::remove, snapshot(*leaving[i - 1]), belowLeaving(i - 1)});
        }
        for (std::size_t i = 0; i < change.added.size(); ++i) {
            navigator.entries.push_back(std::move(change.added[i]));
            const Entry &added = *navigator.entries.back();
            if (!(replacing && i == 0))
                events.push_back({Event::Type::push, snapshot(added),
                                  previousOf(navigator, navigator.entries.size() - 1)});
            reportInner(added);
        }
        for (auto &entry : leaving)
            removed.push_back(std::move(entry));
    }
    for (auto &[entry, step] : plan.updates) {
        entry->state = step.state;
        entry->page = pageRequestFor(*entry->route, entry->state, m_options.extraTypes);
    }
    for (auto &[entry, branch] : plan.branchSwitches)
        entry->currentBranch = branch;
    createScopes(*m_root, m_options.rootScope);
    dispatch(events);
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        closeScopes(**it);
    removed.clear();
    Q_EMIT changed();
}

std::unique_ptr<Router::Entry> Router::makeEntry(const RouteMatchStep &step)
{
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->route = step.node;
    entry->state = step.state;
    entry->navigator = step.navigator;
    if (step.node->kind == RouteNodeKind::page) {
        entry->kind = NavigationEntry::Kind::page;
        entry->name = step.node->pageName();
        entry->page = pageRequestFor(*step.node, step.state, m_options.extraTypes);
        return entry;
    }
    entry->kind = NavigationEntry::Kind::shell;
    entry->page = PageRequest{step.node->page, {}};
    if (step.node->kind == RouteNodeKind::statefulShell) {
        for (const RouteNode &branch : step.node->children) {
            entry->navigators.push_back(std::make_unique<Navigator>());
            entry->navigators.back()->key = branch.navigator;
        }
        entry->currentBranch = std::max(0, step.branch);
    } else {
        entry->navigators.push_back(std::make_unique<Navigator>());
        entry->navigators.back()->key = step.node->navigator;
    }
    return entry;
}

void Router::appendSteps(std::vector<std::unique_ptr<Entry>> &out, const RouteMatchChain &chain,
                         std::size_t from, bool leafOnly)
{
    for (std::size_t step = from; step < chain.size(); ++step) {
        if (leafOnly && chain[step].node->kind == RouteNodeKind::page && step + 1 < chain.size())
            continue;
        std::unique_ptr<Entry> entry = makeEntry(chain[step]);
        if (entry->isShell()) {
            appendSteps(entry->shownNavigator()->entries, chain, step + 1, leafOnly);
            out.push_back(std::move(entry));
            return;
        }
        out.push_back(std::move(entry));
    }
}

void Router::createScopes(Navigator &navigator, ProviderScope *outer)
{
    for (const auto &entry : navigator.entries) {
        if (!entry->scopeTried && entry->route && entry->route->scope != ScopeKind::none) {
            entry->scopeTried = true;
            const auto factory = m_options.scopes.find(entry->route->scope);
            if (factory != m_options.scopes.end() && factory->second) {
                try {
                    entry->scope =
                        factory->second(RouteScopeRequest{entry->state, entry->page, outer});
                    if (entry->scope)
                        entry->scope->start();
                } catch (const std::exception &error) {
                    logScopeFailure(entry->route->pageName(), "create", error.what());
                    entry->scope.reset();
                }
            }
        }
        ProviderScope *inner = entry->scope ? entry->scope.get() : outer;
        for (const auto &child : entry->navigators)
            createScopes(*child, inner);
    }
}

void Router::closeScopes(Entry &entry)
{
    for (auto navigator = entry.navigators.rbegin(); navigator != entry.navigators.rend();
         ++navigator) {
        for (auto it = (*navigator)->entries.rbegin(); it != (*navigator)->entries.rend(); ++it)
            closeScopes(**it);
    }
    if (!entry.scope)
        return;
    try {
        entry.scope->close();
    } catch (const std::exception &error) {
        logScopeFailure(entry.route ? entry.route->pageName() : entry.name, "close", error.what());
    }
    entry.scope.reset();
}

NavigationEntry Router::snapshot(const Entry &entry) const
{
    NavigationEntry result;
    result.id = entry.id;
    result.kind = entry.kind;
    result.name = entry.name;
    result.navigator = entry.navigator;
    result.page = entry.page;
    if (!entry.isPopup())
        result.location = entry.state.location.toString();
    return result;
}

void Router::dispatch(const std::vector<Event> &events)
{
    const std::vector<NavigationObserver *> observers = m_observers;
    for (const Event &event : events) {
        for (NavigationObserver *observer : observers) {
            switch (event.type) {
            case Event::Type::push:
                observer->didPush(event.route, event.other);
                break;
            case Event::Type::pop:
                observer->didPop(event.route, event.other);
                break;
            case Event::Type::remove:
                observer->didRemove(event.route, event.other);
                break;
            case Event::Type::replace:
                observer->didReplace(event.route, *event.other);
                break;
            }
        }
    }
}

quint64 Router::showPopup(const QString &navigatorKey, const QString &name)
{
    Navigator *navigator = nullptr;
    for (Navigator *shown : shownNavigators()) {
        if (shown->key == navigatorKey)
            navigator = shown;
    }
    if (!navigator)
        return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->kind = NavigationEntry::Kind::popup;
    entry->name = name;
    entry->navigator = navigator->key;
    const quint64 id = entry->id;
    std::optional<NavigationEntry> previous;
    if (!navigator->entries.empty())
        previous = snapshot(*navigator->entries.back());
    navigator->entries.push_back(std::move(entry));
    dispatch({Event{Event::Type::push, snapshot(*navigator->entries.back()), previous}});
    Q_EMIT changed();
    return id;
}

bool Router::closePopup(quint64 id)
{
    Navigator *navigator = nullptr;
    Entry *entry = findEntry(id, &navigator);
    if (!entry || !entry->isPopup())
        return false;
    auto position =
        std::find_if(navigator->entries.begin(), navigator->entries.end(),
                     [entry](const auto &candidate) { return candidate.get() == entry; });
    const std::size_t index = static_cast<std::size_t>(position - navigator->entries.begin());
    const bool onTop = index + 1 == navigator->entries.size();
    const NavigationEntry closed = snapshot(*entry);
    std::unique_ptr<Entry> owned = std::move(*position);
    navigator->entries.erase(position);
    std::optional<NavigationEntry> below;
    if (index > 0)
        below = snapshot(*navigator->entries[index - 1]);
    dispatch({Event{onTop ? Event::Type::pop : Event::Type::remove, closed, below}});
    Q_EMIT changed();
    return true;
}

std::vector<Router::Navigator *> Router::shownNavigators() const
{
    std::vector<Navigator *> navigators;
    Navigator *navigator = m_root.get();
    while (navigator) {
        navigators.push_back(navigator);
        if (navigator->entries.empty())
            break;
        navigator = navigator->entries.back()->shownNavigator();
    }
    return navigators;
}

QString Router::currentLocation() const
{
    const std::optional<NavigationEntry> page = currentPage();
    return page ? page->location : QString();
}

std::optional<NavigationEntry> Router::currentPage() const
{
    const Navigator *navigator = m_root.get();
    std::optional<NavigationEntry> found;
    while (navigator) {
        const Entry *top = nullptr;
        for (auto it = navigator->entries.rbegin(); it != navigator->entries.rend(); ++it) {
            if (!(*it)->isPopup()) {
                top = it->get();
                break;
            }
        }
        if (!top)
            break;
        if (!top->isShell())
            return snapshot(*top);
        navigator = top->shownNavigator();
    }
    return found;
}

QList<NavigationEntry> Router::shownEntries() const
{
    QList<NavigationEntry> entries;
    for (const Navigator *navigator : shownNavigators()) {
        if (!navigator->entries.empty())
            entries.append(snapshot(*navigator->entries.back()));
    }
    return entries;
}

QList<NavigationEntry> Router::stack(const QString &key) const
{
    QList<NavigationEntry> entries;
    if (const Navigator *navigator = findNavigator(key)) {
        for (const auto &entry : navigator->entries)
            entries.append(snapshot(*entry));
    }
    return entries;
}

bool Router::hasNavigator(const QString &key) const
{
    const Navigator *navigator = findNavigator(key);
    return navigator && !navigator->entries.empty();
}

std::optional<int> Router::currentBranch() const
{
    if (const Entry *shell = shownStatefulShell())
        return shell->currentBranch;
    return std::nullopt;
}

Router::Entry *Router::shownStatefulShell() const
{
    Entry *shell = nullptr;
    for (const Navigator *navigator : shownNavigators()) {
        for (auto it = navigator->entries.rbegin(); it != navigator->entries.rend(); ++it) {
            if ((*it)->isPopup())
                continue;
            if ((*it)->route && (*it)->route->kind == RouteNodeKind::statefulShell)
                shell = it->get();
            break;
        }
    }
    return shell;
}

std::optional<NavigationEntry> Router::entry(quint64 id) const
{
    const Entry *found = findEntry(id);
    if (!found)
        return std::nullopt;
    return snapshot(*found);
}

ProviderScope *Router::scope(quint64 entryId) const
{
    const Entry *found = findEntry(entryId);
    return found ? found->scope.get() : nullptr;
}

ProviderScope *Router::scopeAround(quint64 entryId) const
{
    std::function<std::optional<ProviderScope *>(const Navigator &, ProviderScope *)> search =
        [&](const Navigator &navigator, ProviderScope *outer) -> std::optional<ProviderScope *> {
        for (const auto &entry : navigator.entries) {
            ProviderScope *inner = entry->scope ? entry->scope.get() : outer;
            if (entry->id == entryId)
                return inner;
            for (const auto &child : entry->navigators) {
                if (const std::optional<ProviderScope *> found = search(*child, inner))
                    return found;
            }
        }
        return std::nullopt;
    };
    return search(*m_root, m_options.rootScope).value_or(nullptr);
}

int Router::navigatorCount(quint64 shellEntryId) const
{
    const Entry *shell = findEntry(shellEntryId);
    return shell ? static_cast<int>(shell->navigators.size()) : 0;
}

QList<NavigationEntry> Router::shellStack(quint64 shellEntryId, int navigator) const
{
    QList<NavigationEntry> entries;
    const Entry *shell = findEntry(shellEntryId);
    if (!shell || navigator < 0 || static_cast<std::size_t>(navigator) >= shell->navigators.size())
        return entries;
    for (const auto &entry : shell->navigators[static_cast<std::size_t>(navigator)]->entries)
        entries.append(snapshot(*entry));
    return entries;
}

int Router::shellBranch(quint64 shellEntryId) const
{
    const Entry *shell = findEntry(shellEntryId);
    return shell ? shell->currentBranch : 0;
}

Router::Entry *Router::findEntry(quint64 id, Navigator **holder) const
{
    std::function<Entry *(Navigator &)> search = [&](Navigator &navigator) -> Entry * {
        for (const auto &entry : navigator.entries) {
            if (entry->id == id) {
                if (holder)
                    *holder = &navigator;
                return entry.get();
            }
            for (const auto &inner : entry->navigators) {
                if (Entry *found = search(*inner))
                    return found;
            }
        }
        return nullptr;
    };
    return search(*m_root);
}

Router::Navigator *Router::findNavigator(const QString &key) const
{
    // The topmost one: later entries first.
    std::function<Navigator *(Navigator &)> search = [&](Navigator &navigator) -> Navigator * {
        if (navigator.key == key)
            return &navigator;
        for (auto entry = navigator.entries.rbegin(); entry != navigator.entries.rend(); ++entry) {
            for (const auto &inner : (*entry)->navigators) {
                if (Navigator *found = search(*inner))
                    return found;
            }
        }
        return nullptr;
    };
    return search(*m_root);
}

} // namespace velmo
