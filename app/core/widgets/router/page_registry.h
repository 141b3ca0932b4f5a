#pragma once

// What the router's widgets show for each page: the page factories that the feature libraries
// register by page key, and the factories of the route-scoped holders. The router never links a
// feature: a feature registers its pages (and the holders its routes provide) when the
// composition root asks it to, and the router's view asks the registry for every entry it shows.
//
//     void registerWordBookPages(PageRegistry &pages)
//     {
//         pages.registerPage(PageKey::wordDetail, [](const PageArguments &arguments,
//                                                    PageContext &context) -> QWidget * {
//             return new WordDetailPage(*arguments.integer(QStringLiteral("id")),
//                                       arguments.extra<UserWord>(QStringLiteral("userWord")),
//                                       context.scope()->get<WordBookCubit>());
//         });
//     }
//
// A shell's factory gets the view of the shell's navigators (PageContext::childView) and places
// it in the page it builds. A page without a factory shows a plain "not available yet" page, a
// shell without one only its navigators.
//
// The player shell's six holders are registered one by one (in any order, by any feature); the
// shell's scope lists the registered ones in their fixed order, each created on its first read.

#include "core/router/navigation_observer.h"
#include "core/router/player_shell_scope.h"
#include "core/router/router.h"
#include "core/scope/provider_scope.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace velmo {

// A page's converted arguments (route_definition.h, PageRequest), read by name. An argument
// converted to "nothing" reads as absent.
class PageArguments
{
public:
    explicit PageArguments(PageRequest request)
        : m_request(std::move(request))
    {}

    PageKey page() const { return m_request.page; }
    const QVariantMap &values() const { return m_request.arguments; }

    // Present and not "nothing".
    bool has(const QString &name) const;
    QVariant value(const QString &name) const { return m_request.arguments.value(name); }
    // A text argument; nothing when absent.
    std::optional<QString> text(const QString &name) const;
    // An integer argument; nothing when absent.
    std::optional<qint64> integer(const QString &name) const;
    // A flag argument; false when absent.
    bool flag(const QString &name) const;
    // An extra value of type T; nothing when absent or of another type.
    template<typename T>
    std::optional<T> extra(const QString &name) const
    {
        const QVariant found = value(name);
        if (found.metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return found.value<T>();
    }

private:
    PageRequest m_request;
};

// What a page factory is told besides the arguments.
class PageContext
{
public:
    PageContext(Router &router, NavigationEntry entry, ProviderScope *scope, QWidget *childView)
        : m_router(&router)
        , m_entry(std::move(entry))
        , m_scope(scope)
        , m_childView(childView)
    {}

    Router &router() const { return *m_router; }
    quint64 entryId() const { return m_entry.id; }
    const NavigationEntry &entry() const { return m_entry; }
    // Where the page reads its holders: the entry's own scope, else the nearest around it, else
    // the application's holders; null when the router has no scope at all. It lives as long as
    // the entry stands in the router's stacks.
    ProviderScope *scope() const { return m_scope; }
    // Shells: the view of the shell's navigators, which the shell's page places inside itself;
    // null for a page.
    QWidget *childView() const { return m_childView; }

private:
    Router *m_router;
    NavigationEntry m_entry;
    ProviderScope *m_scope;
    QWidget *m_childView;
};

// Builds the page widget of an entry (unparented; the router's view takes it). Throwing or giving
// null shows the "not available yet" page instead, with a warning under "Router".
using PageFactory = std::function<QWidget *(const PageArguments &, PageContext &)>;

class PageRegistry
{
public:
    PageRegistry() = default;
    PageRegistry(const PageRegistry &) = delete;
    PageRegistry &operator=(const PageRegistry &) = delete;

    // A second registration of a key replaces the first.
    void registerPage(PageKey key, PageFactory factory);
    bool hasPage(PageKey key) const { return m_pages.count(key) > 0; }
    // The factory of a key; null when none is registered.
    const PageFactory *page(PageKey key) const;

    // The scope of every entry of routes of that kind (see router.h, RouteScopeFactory); it
    // replaces the player shell's registered holders for ScopeKind::playerShell.
    void registerScope(ScopeKind kind, RouteScopeFactory factory);
    // One of the player shell's holders; a second registration of a holder replaces the first.
    template<typename T>
    void registerPlayerShellHolder(PlayerShellHolder holder, ProviderScope::Create<T> create,
                                   ProviderScope::Close<T> close = {})
    {
        m_playerHolders[static_cast<std::size_t>(holder)] =
            [create = std::move(create), close = std::move(close)](ProviderScope &scope) {
                scope.lazy<T>(create, close);
            };
    }
    bool hasPlayerShellHolder(PlayerShellHolder holder) const
    {
        return static_cast<bool>(m_playerHolders[static_cast<std::size_t>(holder)]);
    }

    // The scope of an entry as registered now: the registered factory of its kind; for the
    // player shell without one, a scope of the registered holders (every entry of the shell
    // gets one, empty when none is registered). Null for other kinds without a factory.
    std::unique_ptr<ProviderScope> createScope(ScopeKind kind,
                                               const RouteScopeRequest &request) const;
    // The router's scope factories (RouterOptions::scopes): each asks this registry when an
    // entry is made, so what is registered after the router was built counts from the next
    // entry on. The registry must outlive the router.
    std::map<ScopeKind, RouteScopeFactory> scopeFactories() const;

private:
    std::map<PageKey, PageFactory> m_pages;
    std::map<ScopeKind, RouteScopeFactory> m_scopes;
    std::array<std::function<void(ProviderScope &)>, kPlayerShellHolderCount> m_playerHolders;
};

} // namespace velmo
