#pragma once

// Small text parts: the coloured tag, the AI-content notice, a detail section's heading, the
// inline-code style of rendered Markdown, and text with the matches of a search highlighted.

#include "core/utils/word_text.h"
#include "core/widgets/theme/text_styles.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmo {

struct TagMetrics
{
    static constexpr qreal kFontSize = 10;
    static constexpr QFont::Weight kWeight = QFont::Medium;
    static constexpr QMargins kPadding{6, 2, 6, 2};
    static constexpr qreal kRadius = 4;
};

struct TagOptions
{
    qreal fontSize = TagMetrics::kFontSize;
    QFont::Weight weight = TagMetrics::kWeight;
    QMargins padding = TagMetrics::kPadding;
    qreal radius = TagMetrics::kRadius;
    // The primary container colours when none.
    std::optional<QColor> color = std::nullopt;
    std::optional<QColor> textColor = std::nullopt;
};

// A small coloured text tag; an empty text shows nothing (no size, nothing painted).
class TagWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TagWidget(const QString &text = QString(), TagOptions options = {},
                       QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setOptions(TagOptions options);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont tagFont() const;

    QString m_text;
    TagOptions m_options;
};

struct Theme;

// A text painted in a style whose colour comes from the theme in force at paint time; wraps at
// word boundaries when asked, and ends its last allowed line with an ellipsis.
class KitText : public QWidget
{
    Q_OBJECT

public:
    using ColorOf = std::function<QColor(const Theme &)>;

    explicit KitText(const QString &text = QString(), TextStyle style = {},
                     QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // The size, weight and spacing of the text; its colour unless a colour role is given.
    void setStyle(TextStyle style);
    // The colour as a role of the theme (the theme's text colour when neither is given).
    void setColorOf(ColorOf colorOf);
    void setAlignment(Qt::Alignment alignment);
    void setWordWrap(bool wrap);
    void setMaxLines(std::optional<int> lines);

    QColor textColor() const;
    QFont textFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    TextStyle m_style;
    ColorOf m_colorOf;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_wrap = false;
    std::optional<int> m_maxLines;
};

// The centred notice that content was written by AI (the catalog's aiGeneratedContentLabel),
// 10 px in the on-surface colour at half opacity; its text follows the interface language.
class AiGeneratedContentBadge : public KitText
{
    Q_OBJECT

public:
    static constexpr qreal kFontSize = 10;
    static constexpr qreal kOpacity = 0.5;

    explicit AiGeneratedContentBadge(qreal fontSize = kFontSize, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The heading of a section of a detail page: 13 px, weight 600, the secondary text colour.
class DetailSectionTitle : public KitText
{
    Q_OBJECT

public:
    static constexpr qreal kFontSize = 13;

    explicit DetailSectionTitle(const QString &text, QWidget *parent = nullptr);
};

// The look of inline code in rendered Markdown.
struct InlineCodeStyle
{
    QFont font;
    QColor color;
    QColor background;
};
// Inline code in the theme in force for `context`: the fixed-width font at 0.9 of `base`'s size,
// the primary colour on the highest surface container.
InlineCodeStyle markdownInlineCodeStyle(const QWidget *context, const QFont &base);

struct QueryHighlightMetrics
{
    static constexpr int kTrailingSpacing = 4;
};

// Text with every match of a query (and of alternate queries) highlighted; matching as in
// splitTextByQueries. Wraps at the width it is given; trailing parts follow the text's end on
// its last line (or below it when they do not fit).
class QueryHighlightedText : public QWidget
{
    Q_OBJECT

public:
    explicit QueryHighlightedText(QWidget *parent = nullptr);

    void setText(const QString &text);
    void setQuery(const QString &query, const QStringList &alternateQueries = {});
    // The base style (the theme's text colour when it gives none) and the highlight's (the
    // primary colour, semi-bold, when none).
    void setBaseStyle(TextStyle style);
    void setHighlightStyle(std::optional<TextStyle> style);
    void setTrailing(const QList<QWidget *> &parts);
    void setMaxLines(std::optional<int> lines);

    const QList<TextSegment> &segments() const { return m_segments; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Laid
    {
        int height = 0;
        QPointF trailingAt;
    };
    Laid layoutFor(int width, QPainter *painter) const;
    void resegment();
    void placeTrailing();
    QSize trailingSize() const;

    QString m_text;
    QStringList m_queries;
    QList<TextSegment> m_segments;
    TextStyle m_baseStyle;
    std::optional<TextStyle> m_highlightStyle;
    QList<QPointer<QWidget>> m_trailing;
    std::optional<int> m_maxLines;
};

} // namespace velmo
