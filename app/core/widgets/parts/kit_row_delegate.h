#pragma once

// The kit's list row painted by a delegate, for long lists (a model and a view rather than a
// widget per row): an icon, a title over a subtitle, and a tag chip at the end, from the
// theme's tokens.

#include "core/widgets/icons/icons.h"

#include <QString>
#include <QStyledItemDelegate>

#include <optional>

class QPainter;

namespace velmo {

struct Theme;

struct KitRowMetrics
{
    static constexpr int kHeight = 56;
    static constexpr int kPaddingX = 16;
    static constexpr int kIconSize = 24;
    static constexpr int kGap = 12;
    static constexpr qreal kTitleSize = 14;
    static constexpr qreal kSubtitleSize = 12;
    static constexpr int kLineGap = 2;
    static constexpr qreal kTagSize = 10;
    static constexpr int kTagPaddingX = 6;
    static constexpr int kTagPaddingY = 2;
    static constexpr qreal kTagRadius = 4;
};

struct KitRow
{
    std::optional<IconGlyph> icon;
    QString title;
    QString subtitle;
    QString tag;
};

// Paints one row into `rect`.
void paintKitRow(QPainter &painter, const QRect &rect, const KitRow &row, const Theme &theme,
                 const QFont &baseFont);

// A delegate over a model whose items give their row as a `KitRow` in `rowRole`.
class KitRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowRole = Qt::UserRole + 1;

    explicit KitRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace velmo

Q_DECLARE_METATYPE(velmo::KitRow)
