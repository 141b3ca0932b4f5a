#pragma once

// The page of the main tab shell: the shown tab's navigator and, on the mobile layout (phones and
// tablets), the bottom navigation bar with the four main tabs. On the desktop layout the sidebar
// of the desktop shell reaches the tabs and no bar is drawn. While the library's selection mode
// is on, its action bar takes the bottom edge: over the page on the desktop, in place of the
// navigation bar on the mobile layout.
//
// The scaffold holds no state of its own: the shown tab is the router's branch (setCurrentIndex),
// the selection mode the library's (setSelectionMode, setSelectionActions).
//
// withIOS26TabBarHidden counts the sheets and dialogs that cover the tab bar while they are open.

#include <QObject>
#include <QVariantAnimation>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <type_traits>

namespace velmo {

// The bottom navigation bar: the four destinations, the current one in the primary colour.
class BottomNavigationBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 64;
    static constexpr int kIconSize = 24;
    static constexpr int kLabelSize = 12;
    static constexpr qreal kBackgroundOpacity = 0.94;
    static constexpr int kTopBorderWidth = 1;
    // The items fade between their selected and unselected looks, linearly.
    static constexpr int kFadeDurationMs = 200;

    explicit BottomNavigationBar(std::function<void(int index)> onTap, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    // How far the item is drawn in its selected look: 1 for the current item and 0 for the others
    // once the fade ended; the item left and the item reached cross over meanwhile.
    double selection(int index) const;
    QVariantAnimation *fade() const { return m_fade; }
    // The item's rectangle, for taps.
    QRect itemRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(int)> m_onTap;
    int m_current = 0;
    int m_previous = -1;
    QVariantAnimation *m_fade;
};

class TabScaffold : public QWidget
{
    Q_OBJECT
    // The shown branch, readable by name for accessibility and the end-to-end driver.
    Q_PROPERTY(int currentIndex READ currentIndex)

public:
    // Takes `navigators`, the shell's navigators view. `mobile` chooses the mobile layout;
    // `onTap` asks for a branch.
    TabScaffold(QWidget *navigators, bool mobile, std::function<void(int index)> onTap,
                QWidget *parent = nullptr);

    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    // The library's selection mode and the action bar it shows meanwhile (taken; none keeps the
    // edge free).
    void setSelectionMode(bool on);
    void setSelectionActions(QWidget *actions);

    bool isMobile() const { return m_mobile; }
    QWidget *navigators() const { return m_navigators; }
    // Null on the desktop layout.
    BottomNavigationBar *bottomBar() const { return m_bar; }
    QWidget *selectionActions() const { return m_actions; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();

    QWidget *m_navigators;
    bool m_mobile;
    BottomNavigationBar *m_bar = nullptr;
    QWidget *m_actions = nullptr;
    bool m_selectionMode = false;
    int m_current = 0;
};

// How many sheets and dialogs that cover the tab bar are open; one counter for the application.
class TabBarHiddenCount : public QObject
{
    Q_OBJECT

public:
    static TabBarHiddenCount &application();

    int value() const { return m_value; }
    void raise();
    void lower();

Q_SIGNALS:
    void changed(int value);

private:
    int m_value = 0;
};

// Raises the count, runs `action` and completes with its value or error once it completed and
// the count was lowered again.
template<typename T>
QCoro::Task<T> withIOS26TabBarHidden(std::function<QCoro::Task<T>()> action,
                                     TabBarHiddenCount &count = TabBarHiddenCount::application())
{
    count.raise();
    struct Lower
    {
        TabBarHiddenCount &count;
        ~Lower() { count.lower(); }
    } lower{count};
    if constexpr (std::is_void_v<T>)
        co_await action();
    else
        co_return co_await action();
}

} // namespace velmo
