#pragma once

// The kit's list row painted by a delegate, for long lists (a model and a view rather than a
// widget per row): an icon, a title over a subtitle, and a tag chip at the end, from the
// theme's tokens. A KitRowPainter keeps what rows repeat from frame to frame (the fonts and
// their metrics, the texts laid out and elided at their width, the icons drawn in their colour),
// so a frame of rows seen before only draws prepared texts and pixmaps.

#include "core/widgets/icons/icons.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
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

// Paints rows, keeping their prepared texts and icons. Its caches are bounded (emptied when they
// grow past kCacheLimit entries) and start again when the base font changes.
class KitRowPainter
{
public:
    static constexpr int kCacheLimit = 4096;

    // Paints one row into `rect`.
    void paint(QPainter &painter, const QRect &rect, const KitRow &row, const Theme &theme,
               const QFont &baseFont);

private:
    enum class Line : quint8 { title, subtitle, tag };
    struct TextKey
    {
        QString text;
        int width;
        Line line;
        bool operator==(const TextKey &) const = default;
        friend size_t qHash(const TextKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.width, quint8(key.line));
        }
    };
    struct IconKey
    {
        int kind;
        int font;
        char32_t codePoint;
        const char *svgName;
        QRgb color;
        qreal ratio;
        bool operator==(const IconKey &) const = default;
        friend size_t qHash(const IconKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.kind, key.font, quint32(key.codePoint),
                              reinterpret_cast<quintptr>(key.svgName), key.color, key.ratio);
        }
    };
    struct Fonts
    {
        explicit Fonts(const QFont &base);
        QFont base;
        QFont title;
        QFont subtitle;
        QFont tag;
        QFontMetrics titleMetrics;
        QFontMetrics subtitleMetrics;
        QFontMetrics tagMetrics;
    };

    // The text of `line` elided to `width` (the tag's own width when 0), prepared in its font.
    const QStaticText &text(const QString &text, int width, Line line);
    const QPixmap &icon(const IconGlyph &glyph, const QColor &color, qreal ratio);

    std::optional<Fonts> m_fonts;
    QHash<TextKey, QStaticText> m_texts;
    QHash<IconKey, QPixmap> m_icons;
};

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

private:
    // Painting keeps prepared texts; it changes nothing the view sees.
    mutable KitRowPainter m_painter;
};

} // namespace velmo

Q_DECLARE_METATYPE(velmo::KitRow)
