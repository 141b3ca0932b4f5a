#pragma once

// The main shell's frame on the desktop: the application draws its own window frame, so this
// page puts a 32-pixel title-bar strip that moves the window across the top, the sidebar with
// the four main destinations at the left (hidden, shown and widened by the user), the page below
// the strip to the right of the sidebar, and the window's caption buttons (minimise, maximise or
// restore, close) at the top right. Elsewhere than on a desktop it shows the page alone, with the
// caption buttons over it.
//
// The shell takes its data and callbacks: the sidebar's state (setState, on every change of the
// holder), the router's current location (setLocation) and what to do on a toggle, a resize and
// a chosen destination. The window is the shell's own top-level window.

#include "core/widgets/icons/icons.h"
#include "features/app_shell/sidebar_cubit.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace velmo {

class AppLocalizations;

// One destination of the sidebar (and of the tab bar).
struct ShellDestination
{
    QString (*label)(const AppLocalizations &);
    // What activating it navigates to, by name.
    QString routeName;
    // Selected while the current path begins with this text.
    QString pathPrefix;
    IconGlyph icon;
};

// Home, Discover, Words & Sentences and Profile, in this order.
const QList<ShellDestination> &shellDestinations();
// The destination selected on `path` (a plain text-prefix test), or -1.
int selectedShellDestination(const QString &path);

// The caption buttons over the shell's top-level window; they follow its maximised state.
class WindowCaptionButtons : public QWidget
{
    Q_OBJECT

public:
    explicit WindowCaptionButtons(QWidget *parent = nullptr);

    // The middle button's form: true for restore, false for maximise.
    bool showsRestore() const;
    QToolButton *minimizeButton() const { return m_minimize; }
    QToolButton *maximizeButton() const { return m_maximize; }
    QToolButton *closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void watchWindow(bool watch);

    QToolButton *m_minimize;
    QToolButton *m_maximize;
    QToolButton *m_close;
    QPointer<QWidget> m_watched;
};

class WideSidebarShell : public QWidget
{
    Q_OBJECT
    // The selected destination, readable by name for accessibility and the end-to-end driver.
    Q_PROPERTY(int selectedDestination READ selectedDestination)

public:
    static constexpr int kTitleBarHeight = 32;
    static constexpr int kCaptionButtonsWidth = 138;
    static constexpr int kResizeHandleWidth = 4;
    static constexpr int kToggleLeft = 8;
    static constexpr int kToggleTop = 3;
    static constexpr int kToggleIconSize = 18;
    static constexpr int kDestinationIconSize = 18;
    static constexpr int kDestinationFontSize = 13;

    struct Callbacks
    {
        std::function<void()> toggle;
        // The width the shell was last built with plus the drag's movement.
        std::function<void(double width)> setWidth;
        std::function<void(const QString &routeName)> goNamed;
    };

    // Takes `page`. `desktop` chooses the desktop layout.
    WideSidebarShell(QWidget *page, SidebarState state, bool desktop, Callbacks callbacks,
                     QWidget *parent = nullptr);

    void setState(const SidebarState &state);
    void setLocation(const QString &path);

    const SidebarState &state() const { return m_state; }
    int selectedDestination() const { return m_selected; }
    QWidget *page() const { return m_page; }
    QWidget *sidebar() const { return m_sidebar; }
    QWidget *resizeHandle() const { return m_handle; }
    QWidget *titleBar() const { return m_titleBar; }
    QWidget *toggle() const { return m_toggle; }
    WindowCaptionButtons *captionButtons() const { return m_captionButtons; }
    // The destination rows, in order (empty off the desktop).
    const QList<QWidget *> &destinationRows() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildSidebar();
    void layoutChildren();
    void refreshRows();
    void refreshToggle();

    SidebarState m_state;
    bool m_desktop;
    Callbacks m_callbacks;
    QString m_location;
    int m_selected = -1;
    QWidget *m_page;
    QWidget *m_sidebar = nullptr;
    QWidget *m_handle = nullptr;
    QWidget *m_titleBar = nullptr;
    AppIcon *m_toggle = nullptr;
    WindowCaptionButtons *m_captionButtons;
    QList<QWidget *> m_rows;
};

} // namespace velmo
