#pragma once

// What the kit's dialogs are made of besides the common button: the rounded card they sit on
// and their labels, painted from the theme.

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

class QLabel;

namespace velmo {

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
