#pragma once

// What the kit's dialogs are made of: their buttons, filled (the confirming action), outlined
// (cancel) and text (a row of an action sheet), and the rounded card they sit on, painted from
// the theme.

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <optional>

class QLabel;

namespace velmo {

struct DialogButtonMetrics
{
    static constexpr int kHeight = 40;
    static constexpr int kHorizontalPadding = 16;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kOutlineWidth = 1;
    static constexpr qreal kTextSize = 14;
    static constexpr qreal kDisabledOpacity = 0.38;
    static constexpr qreal kPressedOpacity = 0.8;
    static constexpr int kIconSpacing = 8;
};

class DialogButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Variant { filled, outlined, text };

    DialogButton(Variant variant, const QString &text, QWidget *parent = nullptr);

    Variant variant() const { return m_variant; }
    // Draws the label in this colour instead of the variant's (a destructive entry).
    void setForeground(std::optional<QColor> color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Variant m_variant;
    std::optional<QColor> m_foreground;
};

// A rounded card in the theme's surface colour.
class DialogCard : public QWidget
{
public:
    static constexpr qreal kRadius = 16;

    explicit DialogCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A label in the theme's text colour, `size` and `weight`, wrapping.
QLabel *makeDialogLabel(const QString &text, qreal size, QFont::Weight weight,
                        const QWidget *themeContext);

} // namespace velmo
