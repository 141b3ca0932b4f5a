#include "core/widgets/router/page_registry.h"

namespace velmo {

bool PageArguments::has(const QString &name) const
{
    const QVariant found = value(name);
    return found.isValid() && !found.isNull();
}

std::optional<QString> PageArguments::text(const QString &name) const
{
    const QVariant found = value(name);
    if (!has(name) || found.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return found.toString();
}

std::optional<qint64> PageArguments::integer(const QString &name) const
{
    const QVariant found = value(name);
    if (!has(name) || found.metaType() != QMetaType::fromType<qint64>())
        return std::nullopt;
    return found.toLongLong();
}

bool PageArguments::flag(const QString &name) const
{
    const QVariant found = value(name);
    return found.metaType() == QMetaType::fromType<bool>() && found.toBool();
}

void PageRegistry::registerPage(PageKey key, PageFactory factory)
{
    m_pages[key] = std::move(factory);
}

const PageFactory *PageRegistry::page(PageKey key) const
{
    const auto found = m_pages.find(key);
    return found == m_pages.end() ? nullptr : &found->second;
}

void PageRegistry::registerScope(ScopeKind kind, RouteScopeFactory factory)
{
    m_scopes[kind] = std::move(factory);
}

std::unique_ptr<ProviderScope> PageRegistry::createScope(ScopeKind kind,
                                                         const RouteScopeRequest &request) const
{
    const auto found = m_scopes.find(kind);
    if (found != m_scopes.end() && found->second)
        return found->second(request);
    if (kind != ScopeKind::playerShell)
        return nullptr;
    auto scope = std::make_unique<ProviderScope>(request.outer);
    for (const auto &holder : m_playerHolders) {
        if (holder)
            holder(*scope);
    }
    return scope;
}

std::map<ScopeKind, RouteScopeFactory> PageRegistry::scopeFactories() const
{
    std::map<ScopeKind, RouteScopeFactory> factories;
    for (const ScopeKind kind :
         {ScopeKind::mainShell, ScopeKind::playerShell, ScopeKind::episodeSearch,
          ScopeKind::pdfAiImport, ScopeKind::listenListDetail, ScopeKind::listenPlayer}) {
        factories[kind] = [this, kind](const RouteScopeRequest &request) {
            return createScope(kind, request);
        };
    }
    return factories;
}

} // namespace velmo
