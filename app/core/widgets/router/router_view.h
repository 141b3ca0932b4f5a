#pragma once

// The router's stacks as widgets. A RouterView shows the root navigator; every navigator is a
// NavigatorView, a stacked widget of its entries' page widgets with the top page in front; a
// shell's page holds a ShellNavigatorsView with the shell's navigator, or one NavigatorView per
// branch of a stateful shell.
//
// The view follows the router (Router::changed): page widgets are made by the page registry's
// factories when their entries enter the stacks, kept as long as their entries stay (a branch's
// pages while another branch is shown, pages under a pushed page), and deleted (later, on the
// event loop) when their entries leave. A kept entry whose page arguments change (the same route
// and matched path with another query) gets a new page widget for its new arguments; extras are
// compared with their type's equality. Popups have no page widget: they ride on the page under
// them.
//
// Popups are router entries too: the view connects the popup layer of its window, so a popup
// opened there (a dialog, a sheet, a menu) becomes a popup entry on top of the navigator its
// options name (the root navigator when they name none), and leaves the stacks when it
// completes. A navigation that removes a popup's entry (its page left) closes the popup, which
// completes with none. The layer is the one of the view's window: looked up when the view is
// made, moved or shown.
//
// The root page builds one view over the application's router:
//
//     auto *view = new RouterView(appRouter.router(), pages, rootPage);

#include "core/router/navigation_observer.h"
#include "core/widgets/popup/popup_layer.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <vector>

namespace velmo {

class PageRegistry;
class Router;
class RouterView;
class ShellNavigatorsView;

class NavigatorView : public QStackedWidget
{
    Q_OBJECT

public:
    const QString &key() const { return m_key; }
    // The entries that have a page widget here, bottom first.
    QList<quint64> entryIds() const;
    // The top page's entry; 0 when the navigator shows none.
    quint64 shownEntry() const;

private:
    friend class RouterView;
    friend class ShellNavigatorsView;
    struct Slot
    {
        NavigationEntry entry;
        QPointer<QWidget> page;
        // A shell's navigators, inside its page.
        QPointer<ShellNavigatorsView> navigators;
    };

    NavigatorView(RouterView &root, QString key, QWidget *parent);
    void sync(const QList<NavigationEntry> &stack);
    // Deletes every page widget at once.
    void clear();
    Slot makeSlot(const NavigationEntry &entry);

    RouterView &m_root;
    QString m_key;
    std::vector<Slot> m_slots;
};

class ShellNavigatorsView : public QStackedWidget
{
    Q_OBJECT

public:
    quint64 shellEntry() const { return m_shell; }
    // The view of navigator `index` (a branch's index); null while that branch was never shown.
    NavigatorView *navigator(int index) const;

private:
    friend class NavigatorView;
    ShellNavigatorsView(RouterView &root, quint64 shellEntry, QWidget *parent);
    void sync();

    RouterView &m_root;
    quint64 m_shell;
    std::vector<QPointer<NavigatorView>> m_navigators;
};

class RouterView : public QWidget
{
    Q_OBJECT

public:
    // Shows the router's stacks at once. The registry must outlive the view; when the router
    // goes first, the page widgets go with it (their holders are closed) and the view stays
    // empty.
    RouterView(Router &router, const PageRegistry &pages, QWidget *parent = nullptr);
    ~RouterView() override;

    Router &router() const { return m_router; }
    NavigatorView &rootNavigator() const { return *m_rootNavigator; }
    // The page widget of an entry in the stacks; null for popups and for entries that left.
    QWidget *pageOf(quint64 entryId) const;
    // The page widget of the router's current page; null when none is shown.
    QWidget *currentPage() const;
    // The popup layer whose popups the router records; null before the view has one.
    PopupLayer *popupLayer() const { return m_popupLayer; }

Q_SIGNALS:
    // The views show the router's stacks again.
    void synced();

protected:
    bool event(QEvent *event) override;

private:
    friend class NavigatorView;
    friend class ShellNavigatorsView;

    void sync();
    // Connects the popup layer of the view's window (made when missing), leaving a former one.
    void connectPopupLayer();
    void disconnectPopupLayer();
    quint64 popupOpened(const QString &name, const QString &navigatorHint);
    void popupClosed(quint64 id);
    // Closes the popups whose entries a navigation removed (they complete with none).
    void closeRemovedPopups();
    // The page widget of an entry (a shell's with `navigators` placed in it), from the registry
    // or one of the fallback pages.
    QWidget *createPage(const NavigationEntry &entry, ShellNavigatorsView *navigators);
    QWidget *fallbackPage(const NavigationEntry &entry, ShellNavigatorsView *navigators);
    // Drops the entry's page widget from the index when it is still `page`.
    void forget(quint64 entryId, const QPointer<QWidget> &page);

    Router &m_router;
    const PageRegistry &m_pages;
    NavigatorView *m_rootNavigator;
    QHash<quint64, QPointer<QWidget>> m_pageWidgets;
    QPointer<PopupLayer> m_popupLayer;
    // The popups open in the layer that the router holds as entries.
    QSet<quint64> m_popupEntries;
    // Ids for popups the router could not place, apart from the router's entry ids.
    quint64 m_nextUnroutedPopup = quint64(1) << 63;
    bool m_routerGone = false;
    bool m_syncing = false;
    bool m_syncAgain = false;
};

} // namespace velmo
