#include "core/widgets/router/router_view.h"

#include "core/logging/log.h"
#include "core/router/router.h"
#include "core/router/router_log.h"
#include "core/widgets/popup/popup_layer.h"
#include "core/widgets/router/fallback_pages.h"
#include "core/widgets/router/page_registry.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace velmo {

namespace {

void logPage(const char *event, const NavigationEntry &entry, const QString &error = {})
{
    const QString page = pageKeyName(entry.page.page);
    if (error.isEmpty()) {
        qCWarning(lcRouter).noquote()
            << logEvent(QString::fromLatin1(event), {{QStringLiteral("page"), page},
                                                     {QStringLiteral("location"), entry.location}});
        return;
    }
    qCWarning(lcRouter).noquote() << logEvent(QString::fromLatin1(event),
                                              {{QStringLiteral("page"), page},
                                               {QStringLiteral("location"), entry.location},
                                               {QStringLiteral("error"), error}});
}

} // namespace

NavigatorView::NavigatorView(RouterView &root, QString key, QWidget *parent)
    : QStackedWidget(parent)
    , m_root(root)
    , m_key(std::move(key))
{
    setObjectName(m_key);
}

QList<quint64> NavigatorView::entryIds() const
{
    QList<quint64> ids;
    for (const Slot &slot : m_slots)
        ids.append(slot.entry.id);
    return ids;
}

quint64 NavigatorView::shownEntry() const
{
    return m_slots.empty() ? 0 : m_slots.back().entry.id;
}

NavigatorView::Slot NavigatorView::makeSlot(const NavigationEntry &entry)
{
    Slot slot;
    slot.entry = entry;
    if (entry.kind == NavigationEntry::Kind::shell)
        slot.navigators = new ShellNavigatorsView(m_root, entry.id, nullptr);
    slot.page = m_root.createPage(entry, slot.navigators);
    addWidget(slot.page);
    m_root.m_pageWidgets.insert(entry.id, slot.page);
    return slot;
}

void NavigatorView::sync(const QList<NavigationEntry> &stack)
{
    std::vector<Slot> kept;
    std::vector<Slot> leaving;
    for (const NavigationEntry &entry : stack) {
        if (entry.kind == NavigationEntry::Kind::popup)
            continue;
        const auto old = std::find_if(m_slots.begin(), m_slots.end(),
                                      [&](const Slot &slot) { return slot.entry.id == entry.id; });
        if (old == m_slots.end() || !old->page) {
            kept.push_back(makeSlot(entry));
            continue;
        }
        const bool sameArguments = old->entry.page.page == entry.page.page &&
                                   old->entry.page.arguments == entry.page.arguments;
        Slot slot = std::move(*old);
        m_slots.erase(old);
        if (sameArguments) {
            slot.entry = entry;
            kept.push_back(std::move(slot));
        } else {
            // The page is made anew for its new arguments.
            leaving.push_back(std::move(slot));
            kept.push_back(makeSlot(entry));
        }
    }
    for (Slot &slot : m_slots)
        leaving.push_back(std::move(slot));
    m_slots = std::move(kept);

    for (const Slot &slot : m_slots) {
        if (slot.navigators)
            slot.navigators->sync();
    }
    if (!m_slots.empty() && m_slots.back().page)
        setCurrentWidget(m_slots.back().page);

    // Taken out now, deleted on the event loop: a page may be leaving from inside one of its own
    // signals (its back button).
    std::function<void(const Slot &)> forget = [&](const Slot &slot) {
        if (slot.navigators) {
            for (const QPointer<NavigatorView> &inner : slot.navigators->m_navigators) {
                if (inner) {
                    for (const Slot &innerSlot : inner->m_slots)
                        forget(innerSlot);
                }
            }
        }
        m_root.forget(slot.entry.id, slot.page);
    };
    for (const Slot &slot : leaving) {
        forget(slot);
        if (QWidget *page = slot.page) {
            removeWidget(page);
            page->hide();
            page->deleteLater();
        }
    }
}

void NavigatorView::clear()
{
    for (const Slot &slot : std::exchange(m_slots, {}))
        delete slot.page;
}

ShellNavigatorsView::ShellNavigatorsView(RouterView &root, quint64 shellEntry, QWidget *parent)
    : QStackedWidget(parent)
    , m_root(root)
    , m_shell(shellEntry)
{
    setObjectName(QStringLiteral("ShellNavigators"));
}

NavigatorView *ShellNavigatorsView::navigator(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_navigators.size())
        return nullptr;
    return m_navigators[static_cast<std::size_t>(index)];
}

void ShellNavigatorsView::sync()
{
    const Router &router = m_root.router();
    const int count = router.navigatorCount(m_shell);
    if (m_navigators.size() < static_cast<std::size_t>(count))
        m_navigators.resize(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        QPointer<NavigatorView> &view = m_navigators[static_cast<std::size_t>(index)];
        const QList<NavigationEntry> stack = router.shellStack(m_shell, index);
        // A branch's view is built on its first visit.
        if (!view && !stack.isEmpty()) {
            view = new NavigatorView(m_root, stack.front().navigator, this);
            addWidget(view);
        }
        if (view)
            view->sync(stack);
    }
    if (NavigatorView *shown = navigator(router.shellBranch(m_shell)))
        setCurrentWidget(shown);
}

RouterView::RouterView(Router &router, const PageRegistry &pages, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_pages(pages)
{
    setObjectName(QStringLiteral("RouterView"));
    m_rootNavigator = new NavigatorView(*this, router.table().rootNavigator(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rootNavigator);
    connect(&router, &Router::changed, this, &RouterView::sync);
    connect(&router, &QObject::destroyed, this, [this] {
        m_routerGone = true;
        disconnectPopupLayer();
        m_rootNavigator->clear();
        m_pageWidgets.clear();
    });
    connectPopupLayer();
    sync();
}

RouterView::~RouterView()
{
    // The layer may outlive the view (or go with it, among its children): it must not call back.
    disconnectPopupLayer();
}

bool RouterView::event(QEvent *event)
{
    // The view may have been made inside a page that was put in its window later.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !m_routerGone)
        connectPopupLayer();
    return QWidget::event(event);
}

void RouterView::connectPopupLayer()
{
    PopupLayer *layer = PopupLayer::of(this);
    if (layer == m_popupLayer)
        return;
    disconnectPopupLayer();
    m_popupLayer = layer;
    layer->setRouterHooks(
        PopupRouterHooks{[this](const QString &name, const QString &navigatorHint) {
                             return popupOpened(name, navigatorHint);
                         },
                         [this](quint64 id) { popupClosed(id); }});
}

void RouterView::disconnectPopupLayer()
{
    if (m_popupLayer)
        m_popupLayer->setRouterHooks({});
    m_popupLayer.clear();
    m_popupEntries.clear();
}

quint64 RouterView::popupOpened(const QString &name, const QString &navigatorHint)
{
    const QString &root = m_router.table().rootNavigator();
    quint64 id = m_router.showPopup(navigatorHint.isEmpty() ? root : navigatorHint, name);
    // A navigator that is not shown: the popup stands over the root navigator's top instead.
    if (id == 0 && !navigatorHint.isEmpty() && navigatorHint != root)
        id = m_router.showPopup(root, name);
    if (id == 0)
        return m_nextUnroutedPopup++;
    m_popupEntries.insert(id);
    return id;
}

void RouterView::popupClosed(quint64 id)
{
    if (!m_popupEntries.remove(id))
        return;
    m_router.closePopup(id);
}

void RouterView::closeRemovedPopups()
{
    QList<quint64> removed;
    for (const quint64 id : std::as_const(m_popupEntries)) {
        if (!m_router.entry(id))
            removed.append(id);
    }
    for (const quint64 id : removed) {
        m_popupEntries.remove(id);
        if (m_popupLayer)
            m_popupLayer->closeById(id);
    }
}

QWidget *RouterView::pageOf(quint64 entryId) const
{
    return m_pageWidgets.value(entryId);
}

QWidget *RouterView::currentPage() const
{
    if (m_routerGone)
        return nullptr;
    const std::optional<NavigationEntry> current = m_router.currentPage();
    return current ? pageOf(current->id) : nullptr;
}

void RouterView::sync()
{
    // A page made now may navigate at once: the views follow once the current pass is done.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    m_syncing = true;
    do {
        m_syncAgain = false;
        m_rootNavigator->sync(m_router.stack(m_router.table().rootNavigator()));
        // A closed popup's completion may navigate: the views follow in the next pass.
        closeRemovedPopups();
    } while (m_syncAgain);
    m_syncing = false;
    Q_EMIT synced();
}

QWidget *RouterView::createPage(const NavigationEntry &entry, ShellNavigatorsView *navigators)
{
    QWidget *page = nullptr;
    if (const PageFactory *factory = m_pages.page(entry.page.page)) {
        PageContext context(m_router, entry, m_router.scopeAround(entry.id), navigators);
        try {
            page = (*factory)(PageArguments(entry.page), context);
            if (!page)
                logPage("page_factory_gave_none", entry);
        } catch (const std::exception &error) {
            logPage("page_factory_failed", entry, QString::fromUtf8(error.what()));
        } catch (...) {
            logPage("page_factory_failed", entry, QStringLiteral("unknown error"));
        }
        if (page && navigators && !page->isAncestorOf(navigators)) {
            logPage("shell_page_without_navigators", entry);
            delete page;
            page = nullptr;
        }
    }
    return page ? page : fallbackPage(entry, navigators);
}

QWidget *RouterView::fallbackPage(const NavigationEntry &entry, ShellNavigatorsView *navigators)
{
    if (navigators)
        return new PlainShellPage(navigators);
    switch (entry.page.page) {
    case PageKey::missingArguments:
        return missingArgumentsPage(AppLocalizations::of(this), m_router, nullptr);
    case PageKey::routerError:
        return routerErrorPage(entry.page.arguments.value(QStringLiteral("error")).toString(),
                               m_router, nullptr);
    default:
        qCInfo(lcRouter).noquote()
            << logEvent(QStringLiteral("page_not_registered"),
                        {{QStringLiteral("page"), pageKeyName(entry.page.page)}});
        return notAvailablePage(pageKeyName(entry.page.page), m_router, nullptr);
    }
}

void RouterView::forget(quint64 entryId, const QPointer<QWidget> &page)
{
    const auto found = m_pageWidgets.find(entryId);
    if (found != m_pageWidgets.end() && found.value() == page)
        m_pageWidgets.erase(found);
}

} // namespace velmo
