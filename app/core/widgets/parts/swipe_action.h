#pragma once

// Rows with actions revealed by a sideways drag: SwipeAction describes one action and
// SwipeActionRow slides its child aside to show its actions' buttons at the end. A right click
// or an open() call shows them too (no touch on the desktop).

#include "core/widgets/icons/icons.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace velmo {

class SwipeActionRow;

struct SwipeAction
{
    // Shown under the icon, and as the button's tooltip.
    QString label;
    std::optional<IconGlyph> icon = std::nullopt;
    // Given the row the action belongs to.
    std::function<void(SwipeActionRow *row)> action = {};
    // The accessible name; the label when empty.
    QString semanticLabel = {};
    // In the error colours.
    bool destructive = false;
    // The row closes its actions before the action runs.
    bool closeOnTap = true;
    QMargins padding = {};
    QString key = {};
};

struct SwipeActionMetrics
{
    static constexpr int kButtonWidth = 72;
    static constexpr int kIconSize = 20;
    static constexpr qreal kLabelSize = 12;
    static constexpr int kIconGap = 4;
    // A drag further than this share of the actions' width opens them on release.
    static constexpr qreal kOpenShare = 0.4;
    static constexpr int kSlideMs = 200;
};

class SwipeActionRow : public QWidget
{
    Q_OBJECT

public:
    SwipeActionRow(QWidget *child, QList<SwipeAction> actions, QWidget *parent = nullptr);

    void open();
    void close();
    bool isOpen() const { return m_open; }
    // The button of an action, by its key.
    QWidget *actionButton(const QString &key) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int paneWidth() const;
    void setOffset(qreal offset);
    void slideTo(qreal offset);
    void run(const SwipeAction &action);

    QPointer<QWidget> m_child;
    QList<SwipeAction> m_actions;
    QList<QWidget *> m_buttons;
    QVariantAnimation *m_slide;
    qreal m_offset = 0;
    bool m_open = false;
    std::optional<QPointF> m_dragFrom;
    qreal m_dragStartOffset = 0;
};

} // namespace velmo
