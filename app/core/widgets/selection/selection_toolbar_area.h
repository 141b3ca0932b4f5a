#pragma once

// A selectable text area: the SelectableText parts inside it (at any depth, not inside a nested
// area) form one text the user selects by dragging the mouse, across parts (their texts joined
// as they stand, so the spaces between word parts are parts of their own). A finished selection
// shows a floating menu with a copy entry and, when a look-up is given, a look-up entry; with
// automatic look-up the selection is looked up instead. Time runs on the injected clock.
//
// Descendants reach the area through SelectionToolbarHandleScope::maybeOf, for instance to clear
// the selection before a click on a word does something else.

#include "core/time/clock.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class SelectableText;
class SelectionToolbarArea;

struct SelectionToolbarTimings
{
    // From a finished selection to its menu (automatic look-up off).
    static constexpr std::chrono::milliseconds kMenuDelay{40};
    // From the last change of a selection to its look-up (automatic look-up on).
    static constexpr std::chrono::milliseconds kAutoLookupDelay{200};
    // A touch or stylus drag longer than this is a swipe.
    static constexpr qreal kSwipeDistance = 40;
};

struct SelectionMenuMetrics
{
    static constexpr qreal kRadius = 8;
    static constexpr int kPadding = 4;
    static constexpr int kItemHeight = 36;
    static constexpr int kItemPadding = 12;
    static constexpr qreal kTextSize = 14;
    // Space between the selection and the menu, and between the menu and the window's edges.
    static constexpr int kGap = 8;
};

// Handed to the menu builder and to the menu's actions: the selection's text, trimmed, as it was
// when the menu was built, with copy and dismiss.
class SelectionMenuController
{
public:
    SelectionMenuController(SelectionToolbarArea *area, QString selectedText);

    QString selectedText() const { return m_selectedText; }
    // Puts the text on the clipboard; a failure is logged and shown by the area. Gives success.
    bool copy() const;
    // Clears the area's selection when it still holds this text.
    void dismiss() const;

private:
    QPointer<SelectionToolbarArea> m_area;
    QString m_selectedText;
};

// One entry of the selection menu.
struct SelectionMenuItem
{
    QString label;
    std::function<QCoro::Task<void>(SelectionMenuController)> action;
    // The selection is cleared before the action runs.
    bool clearSelectionFirst = false;
};

struct SelectionToolbarOptions
{
    // Looks a selection up (given the trimmed text); without it the menu has no look-up entry.
    std::function<QCoro::Task<void>(QString)> lookup;
    // Looks a selection up 200 ms after it stops changing instead of showing the menu.
    bool autoLookup = false;
    // Hears true when the selected text becomes non-empty, false when it becomes empty.
    std::function<void(bool)> onSelectionActiveChanged;
    // Builds the menu's entries instead of copy and look-up (defaultMenuItems gives those).
    std::function<QList<SelectionMenuItem>(QWidget *context, const SelectionMenuController &)>
        menuBuilder;
    // Hears the horizontal distance of a touch or stylus drag longer than 40.
    std::function<void(qreal)> onHorizontalSwipe;
    // Writes the clipboard and tells whether it holds the text afterwards; the application
    // clipboard when absent.
    std::function<bool(const QString &)> writeClipboard;
};

// What a descendant holds of its area.
class SelectionToolbarHandle
{
public:
    explicit SelectionToolbarHandle(SelectionToolbarArea *area);

    SelectionToolbarArea *area() const { return m_area; }
    // Empties the selection, reports it inactive and hides the menu.
    void clearSelection() const;

private:
    QPointer<SelectionToolbarArea> m_area;
};

struct SelectionToolbarHandleScope
{
    // The handle of the nearest area enclosing `context`, or none.
    static std::optional<SelectionToolbarHandle> maybeOf(const QWidget *context);
};

// Keeps its child out of any surrounding selection area: the area neither selects nor copies
// the texts inside it.
class IgnoreSelection : public QWidget
{
    Q_OBJECT

public:
    explicit IgnoreSelection(QWidget *child, QWidget *parent = nullptr);
};

class SelectionToolbarArea : public QWidget
{
    Q_OBJECT

public:
    SelectionToolbarArea(Clock &clock, SelectionToolbarOptions options, QWidget *child = nullptr,
                         QWidget *parent = nullptr);
    ~SelectionToolbarArea() override;

    // Puts `child` (taken) in the area, replacing the previous child.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    // The selected text as it stands (untrimmed).
    QString selectedText() const;
    bool hasSelection() const { return !selectedText().isEmpty(); }
    // Selects all text of the child, as a finished selection.
    void selectAll();
    // Empties the selection, reports it inactive and hides the menu.
    void clearSelection();
    // Copies the selected text (trimmed); see SelectionMenuController::copy.
    bool copySelection();

    // The menu's entries for `controller` without a builder: copy, then look-up when given.
    QList<SelectionMenuItem> defaultMenuItems(const SelectionMenuController &controller);
    // The menu shown now, or null.
    QWidget *menu() const;
    // The text parts of this area, in reading order.
    QList<SelectableText *> texts() const;

    SelectionToolbarHandle handle() { return SelectionToolbarHandle(this); }

Q_SIGNALS:
    void selectionChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class SelectionMenuController;
    struct Position
    {
        int text = -1;
        int offset = 0;
        bool operator<(const Position &other) const
        {
            return text != other.text ? text < other.text : offset < other.offset;
        }
    };

    Position positionAt(QPointF point, const QList<SelectableText *> &texts) const;
    void applySelection();
    void selectionUpdated();
    void selectionFinished();
    void showMenu();
    void hideMenu();
    void autoLookupDue();
    void runItem(const SelectionMenuItem &item, const SelectionMenuController &controller);
    void reportCopyFailed();
    bool writeClipboard(const QString &text);

    Clock &m_clock;
    SelectionToolbarOptions m_options;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_menu;
    std::optional<Position> m_anchor;
    std::optional<Position> m_focus;
    bool m_dragging = false;
    bool m_active = false;
    std::optional<QPointF> m_swipeStart;
    std::unique_ptr<ScheduledTimer> m_menuTimer;
    std::unique_ptr<ScheduledTimer> m_lookupTimer;
};

} // namespace velmo
