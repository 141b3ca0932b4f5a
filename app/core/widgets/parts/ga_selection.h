#pragma once

// A gesture area over a child: taps, long presses and secondary (right-button) taps, each
// preceded by the gaSelection() hook. Gestures without a callback are not taken: a press the
// detector has no use for goes on to the widgets beneath, as if the detector were not there.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace velmo {

// The hook every gesture of the kit runs before its own action. It does nothing yet; product
// analytics can attach to it later.
void gaSelection();
// `action` preceded by gaSelection().
std::function<void()> withGaSelection(std::function<void()> action);

class GaSelectionGestureDetector : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    // A long press is a primary press held this long without moving away.
    static constexpr int kLongPressMs = 500;

    // The detector takes the child into its area.
    explicit GaSelectionGestureDetector(QWidget *child = nullptr, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    void setOnTap(Action onTap);
    void setOnLongPress(Action onLongPress);
    void setOnSecondaryTap(Action onSecondaryTap);
    // The mouse cursor over the area; none leaves the parent's.
    void setMouseCursor(std::optional<Qt::CursorShape> cursor);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void run(const Action &action);

    QPointer<QWidget> m_child;
    Action m_onTap;
    Action m_onLongPress;
    Action m_onSecondaryTap;
    QTimer *m_longPressTimer;
    bool m_primaryDown = false;
    bool m_longPressFired = false;
};

} // namespace velmo
