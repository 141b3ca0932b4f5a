#pragma once

// The router's own records: the entries of its navigators and the plan of one navigation. Only
// the router's sources include this header.

#include "core/router/router.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmo {

struct Router::Navigator
{
    QString key;
    std::vector<std::unique_ptr<Entry>> entries;
};

struct Router::Entry
{
    quint64 id = 0;
    NavigationEntry::Kind kind = NavigationEntry::Kind::page;
    const RouteNode *route = nullptr;
    RouteState state;
    PageRequest page;
    QString name;
    QString navigator;
    // A shell's navigator, or a stateful shell's one per branch.
    std::vector<std::unique_ptr<Navigator>> navigators;
    int currentBranch = 0;
    std::unique_ptr<ProviderScope> scope;
    bool scopeTried = false;

    bool isPopup() const { return kind == NavigationEntry::Kind::popup; }
    bool isShell() const { return kind == NavigationEntry::Kind::shell; }
    Navigator *shownNavigator() const
    {
        if (navigators.empty())
            return nullptr;
        return navigators[static_cast<std::size_t>(currentBranch)].get();
    }
};

// One navigator's change: entries [0, keep) stay, the rest leave, `added` goes on top.
struct Router::NavigatorChange
{
    Navigator *navigator = nullptr;
    std::size_t keep = 0;
    std::vector<std::unique_ptr<Entry>> added;
    // Report the first added entry as taking the place of the one leaving.
    bool reportReplace = false;
};

struct Router::Plan
{
    bool valid = true;
    // Outer navigators first.
    std::vector<NavigatorChange> changes;
    // Kept pages that take the navigation's state.
    std::vector<std::pair<Entry *, RouteMatchStep>> updates;
    std::vector<std::pair<Entry *, int>> branchSwitches;
    // Only a popup leaves: does not supersede a navigation waiting for a guard.
    bool popupOnly = false;
};

struct Router::Event
{
    enum class Type { push, pop, remove, replace };
    Type type;
    NavigationEntry route;
    std::optional<NavigationEntry> other;
};

struct Router::PendingGuard
{
    quint64 entryId = 0;
    ExitGuard guard;
    RouteState state;
};

} // namespace velmo
