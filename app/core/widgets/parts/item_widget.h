#pragma once

// Settings-style rows and their controls: ItemWidget (leading icon, title, subtitle, a part
// after the title, a trailing part; arrow, check and switch forms), the kit's on/off Switch and
// the rounded-square SelectionCheckIndicator.

#include "core/widgets/icons/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace velmo {

class KitText;

struct ItemWidgetMetrics
{
    static constexpr int kLeadingIconSize = 18;
    static constexpr qreal kTitleSize = 13;
    static constexpr qreal kSubtitleSize = 11;
    static constexpr int kSubtitleMaxLines = 2;
    static constexpr qreal kSubtitleColorOpacity = 0.6;
    static constexpr int kVerticalPadding = 12;
    static constexpr int kLeadingGap = 12;
    static constexpr int kTrailingGap = 8;
    static constexpr int kTitleTrailingGap = 6;
    static constexpr int kSubtitleGap = 2;
    static constexpr int kArrowSize = 16;
    static constexpr int kCheckSize = 18;
    static constexpr qreal kValueSize = 13;
};

struct SwitchMetrics
{
    static constexpr int kWidth = 44;
    static constexpr int kHeight = 24;
    static constexpr int kThumbInset = 3;
    static constexpr int kToggleMs = 160;
};

// An on/off switch; without an action it is disabled. It shows the value it is given: a tap
// reports the other value, and the owner sets it.
class Switch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit Switch(bool value = false, std::function<void(bool)> onChanged = {},
                    QWidget *parent = nullptr);

    void setValue(bool value);
    bool value() const { return m_value; }
    void setOnChanged(std::function<void(bool)> onChanged);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_value;
    std::function<void(bool)> m_onChanged;
    QVariantAnimation *m_position;
};

struct ItemWidgetConfig
{
    QString title;
    std::optional<QString> subtitle = std::nullopt;
    std::optional<IconGlyph> leading = std::nullopt;
    // The title's colour (the subtitle's at 60 %); the theme's text colours when none.
    std::optional<QColor> color = std::nullopt;
    std::function<void()> onTap = {};
};

class ItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ItemWidget(ItemWidgetConfig config, QWidget *parent = nullptr);

    // A value text and an arrow after the title; a tap runs onTap.
    static ItemWidget *arrow(std::function<void()> onTap, const QString &title,
                             std::optional<IconGlyph> leading = std::nullopt,
                             std::optional<QString> subtitle = std::nullopt,
                             std::optional<QString> value = std::nullopt,
                             std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);
    // A check mark shown while selected.
    static ItemWidget *check(bool selected, std::function<void()> onTap, const QString &title,
                             std::optional<IconGlyph> leading = std::nullopt,
                             QWidget *parent = nullptr);
    // A switch showing `value`; without onChanged the switch is disabled. A tap on the row
    // toggles it too.
    static ItemWidget *switch_(std::function<void(bool)> onChanged, const QString &title,
                               bool value, std::optional<IconGlyph> leading = std::nullopt,
                               std::optional<QString> subtitle = std::nullopt,
                               QWidget *titleTrailing = nullptr, QWidget *parent = nullptr);

    // A part right after the title; the trailing part at the row's end. The row takes them.
    void setTitleTrailing(QWidget *part);
    void setTrailing(QWidget *part);
    QWidget *trailing() const { return m_trailing; }
    void setOnTap(std::function<void()> onTap);

    KitText *titleText() const { return m_title; }
    KitText *subtitleText() const { return m_subtitle; }
    // The switch of a switch row, or none.
    Switch *switchControl() const { return m_switch; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ItemWidgetConfig m_config;
    KitText *m_title;
    KitText *m_subtitle;
    QWidget *m_titleRow;
    QPointer<QWidget> m_titleTrailing;
    QPointer<QWidget> m_trailing;
    QPointer<Switch> m_switch;
    bool m_pressed = false;
    bool m_hovered = false;
};

struct SelectionCheckMetrics
{
    static constexpr int kSize = 22;
    static constexpr qreal kRadius = 7;
    static constexpr qreal kBorderWidth = 1.5;
    static constexpr int kCheckSize = 16;
    static constexpr qreal kBorderOpacity = 0.5;
    static constexpr qreal kFainterBorderOpacity = 0.28;
    static constexpr int kAnimationMs = 160;
    static inline const QColor kCheckColor = QColor::fromRgba(0xFFFFFFFF);
};

// A 22 x 22 rounded square: filled with the colour and holding a white check when selected;
// otherwise transparent with a thin border (the outline colour at 50 %, or 28 % when fainter,
// unless a border colour is given). Changes fade over 160 ms.
class SelectionCheckIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit SelectionCheckIndicator(bool selected = false,
                                     std::optional<QColor> color = std::nullopt,
                                     QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setColor(std::optional<QColor> color);
    void setFainter(bool fainter);
    void setBorderColor(std::optional<QColor> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    std::optional<QColor> m_color;
    std::optional<QColor> m_borderColor;
    bool m_fainter = false;
    QVariantAnimation *m_fade;
};

} // namespace velmo
