#include "core/widgets/parts/text_parts.h"

#include "core/widgets/paint_util.h"
#include "core/widgets/theme/theme.h"
#include "l10n/app_localizations.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// Lays `text` out at `width` (unbounded without wrapping), at most `maxLines` lines with an
// ellipsis ending the last shown one; paints it when a painter is given. The height taken.
qreal layoutLines(const QString &text, const QFont &font, qreal width, bool wrap,
                  std::optional<int> maxLines, Qt::Alignment alignment, QPainter *painter,
                  const QRectF &rect)
{
    const QFontMetricsF metrics(font);
    if (!wrap) {
        const QString shown = width > 0 ? metrics.elidedText(text, Qt::ElideRight, width) : text;
        if (painter)
            painter->drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
        return metrics.height();
    }
    QTextLayout layout(text, font);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    bool cut = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (maxLines && lines == *maxLines) {
            cut = true;
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    if (!painter)
        return y;
    const qreal top = rect.top() + ((alignment & Qt::AlignVCenter) ? (rect.height() - y) / 2 : 0);
    for (int i = 0; i < layout.lineCount() && i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool last = cut && i == lines - 1;
        QString shown = text.mid(line.textStart(), line.textLength());
        if (last)
            shown = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        const QRectF lineRect(rect.left(), top + line.y(), width, line.height());
        painter->drawText(
            lineRect, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine,
            shown);
    }
    return y;
}

} // namespace

TagWidget::TagWidget(const QString &text, TagOptions options, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TagWidget::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void TagWidget::setOptions(TagOptions options)
{
    m_options = std::move(options);
    updateGeometry();
    update();
}

QFont TagWidget::tagFont() const
{
    return fontOf(font(), m_options.fontSize, m_options.weight);
}

QSize TagWidget::sizeHint() const
{
    if (m_text.isEmpty())
        return {0, 0};
    const QFontMetrics metrics(tagFont());
    const QMargins &padding = m_options.padding;
    return {metrics.horizontalAdvance(m_text) + padding.left() + padding.right(),
            metrics.height() + padding.top() + padding.bottom()};
}

void TagWidget::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    const Theme &theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_options.radius, m_options.radius);
    painter.fillPath(path, m_options.color.value_or(theme.colors.primaryContainer));
    painter.setPen(m_options.textColor.value_or(theme.colors.onPrimaryContainer));
    painter.setFont(tagFont());
    painter.drawText(rect().marginsRemoved(m_options.padding), Qt::AlignCenter, m_text);
}

KitText::KitText(const QString &text, TextStyle style, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_style(std::move(style))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void KitText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void KitText::setStyle(TextStyle style)
{
    m_style = std::move(style);
    updateGeometry();
    update();
}

void KitText::setColorOf(ColorOf colorOf)
{
    m_colorOf = std::move(colorOf);
    update();
}

void KitText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void KitText::setWordWrap(bool wrap)
{
    m_wrap = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void KitText::setMaxLines(std::optional<int> lines)
{
    m_maxLines = lines;
    updateGeometry();
    update();
}

QColor KitText::textColor() const
{
    const Theme &theme = Theme::of(this);
    QColor color = m_colorOf ? m_colorOf(theme) : m_style.colorOr(theme.textColor());
    if (!isEnabled())
        color = colorWithOpacity(color, kDisabledContentOpacity);
    return color;
}

QFont KitText::textFont() const
{
    return m_style.font(font());
}

QSize KitText::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    const int width = metrics.horizontalAdvance(m_text);
    if (!m_wrap)
        return {width, metrics.height()};
    return {width, heightForWidth(width)};
}

QSize KitText::minimumSizeHint() const
{
    const QFontMetrics metrics(textFont());
    return {m_wrap ? 0
                   : std::min(metrics.horizontalAdvance(m_text),
                              metrics.horizontalAdvance(QStringLiteral("\u2026")) * 3),
            metrics.height()};
}

int KitText::heightForWidth(int width) const
{
    return qCeil(layoutLines(m_text, textFont(), std::max(1, width), m_wrap, m_maxLines,
                             m_alignment, nullptr, QRectF()));
}

void KitText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(textColor());
    painter.setFont(textFont());
    layoutLines(m_text, textFont(), width(), m_wrap, m_maxLines, m_alignment, &painter,
                QRectF(rect()));
}

AiGeneratedContentBadge::AiGeneratedContentBadge(qreal fontSize, QWidget *parent)
    : KitText(QString(), TextStyle{.pixelSize = fontSize}, parent)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setColorOf([](const Theme &theme) {
        return colorWithOpacity(theme.colors.onSurface, AiGeneratedContentBadge::kOpacity);
    });
    setText(AppLocalizations::of(this).aiGeneratedContentLabel());
}

void AiGeneratedContentBadge::paintEvent(QPaintEvent *event)
{
    // The interface language may have changed since the last frame.
    setText(AppLocalizations::of(this).aiGeneratedContentLabel());
    KitText::paintEvent(event);
}

DetailSectionTitle::DetailSectionTitle(const QString &text, QWidget *parent)
    : KitText(text, TextStyle{.pixelSize = kFontSize, .weight = QFont::DemiBold}, parent)
{
    setColorOf([](const Theme &theme) { return theme.secondaryTextColor(); });
}

InlineCodeStyle markdownInlineCodeStyle(const QWidget *context, const QFont &base)
{
    const Theme &theme = Theme::of(context);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const qreal size = base.pixelSize() > 0 ? base.pixelSize() : base.pointSizeF();
    if (base.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(size * 0.9)));
    else
        font.setPointSizeF(std::max<qreal>(1, size * 0.9));
    return {font, theme.colors.primary, theme.colors.surfaceContainerHighest};
}

QueryHighlightedText::QueryHighlightedText(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QueryHighlightedText::setText(const QString &text)
{
    m_text = text;
    resegment();
}

void QueryHighlightedText::setQuery(const QString &query, const QStringList &alternateQueries)
{
    m_queries = QStringList{query} + alternateQueries;
    resegment();
}

void QueryHighlightedText::setBaseStyle(TextStyle style)
{
    m_baseStyle = std::move(style);
    updateGeometry();
    update();
}

void QueryHighlightedText::setHighlightStyle(std::optional<TextStyle> style)
{
    m_highlightStyle = std::move(style);
    updateGeometry();
    update();
}

void QueryHighlightedText::setTrailing(const QList<QWidget *> &parts)
{
    for (const QPointer<QWidget> &part : std::as_const(m_trailing)) {
        if (part && !parts.contains(part.data()))
            part->deleteLater();
    }
    m_trailing.clear();
    for (QWidget *part : parts) {
        part->setParent(this);
        part->show();
        m_trailing.append(part);
    }
    updateGeometry();
    placeTrailing();
}

void QueryHighlightedText::setMaxLines(std::optional<int> lines)
{
    m_maxLines = lines;
    updateGeometry();
    update();
}

void QueryHighlightedText::resegment()
{
    m_segments = splitTextByQueries(m_text, m_queries);
    updateGeometry();
    update();
    placeTrailing();
}

QSize QueryHighlightedText::trailingSize() const
{
    QSize size;
    for (const QPointer<QWidget> &part : m_trailing) {
        if (!part)
            continue;
        const QSize hint = part->sizeHint();
        size.setWidth(size.width() +
                      (size.width() > 0 ? QueryHighlightMetrics::kTrailingSpacing : 0) +
                      hint.width());
        size.setHeight(std::max(size.height(), hint.height()));
    }
    return size;
}

QueryHighlightedText::Laid QueryHighlightedText::layoutFor(int width, QPainter *painter) const
{
    const Theme &theme = Theme::of(this);
    const QFont baseFont = m_baseStyle.font(font());
    const TextStyle highlight =
        m_highlightStyle.value_or(TextStyle{.weight = QFont::DemiBold, .color = std::nullopt});
    const QColor baseColor = m_baseStyle.colorOr(theme.textColor());
    const QColor highlightColor = highlight.colorOr(theme.colors.primary);

    QList<QTextLayout::FormatRange> formats;
    int position = 0;
    for (const TextSegment &segment : m_segments) {
        if (segment.isMatch) {
            QTextCharFormat format;
            format.setFont(highlight.font(baseFont));
            format.setForeground(highlightColor);
            formats.append({position, int(segment.text.size()), format});
        }
        position += int(segment.text.size());
    }
    QTextLayout layout(m_text, baseFont);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    QTextLine last;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid() || (m_maxLines && lines == *m_maxLines))
            break;
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
        last = line;
    }
    layout.endLayout();

    Laid laid;
    laid.height = qCeil(y);
    const QSize trailing = trailingSize();
    if (!trailing.isEmpty()) {
        const qreal end = last.isValid() ? last.naturalTextWidth() : 0;
        const qreal gap = end > 0 ? QueryHighlightMetrics::kTrailingSpacing : 0;
        if (last.isValid() && end + gap + trailing.width() <= width) {
            laid.trailingAt =
                QPointF(end + gap, last.y() + (last.height() - trailing.height()) / 2);
            laid.height = std::max(laid.height, qCeil(laid.trailingAt.y() + trailing.height()));
        } else {
            laid.trailingAt = QPointF(0, y);
            laid.height = qCeil(y) + trailing.height();
        }
    }
    if (painter) {
        painter->setPen(baseColor);
        layout.draw(painter, QPointF(0, 0));
    }
    return laid;
}

QSize QueryHighlightedText::sizeHint() const
{
    const QFontMetrics metrics(m_baseStyle.font(font()));
    const int width = metrics.horizontalAdvance(m_text) + QueryHighlightMetrics::kTrailingSpacing +
                      trailingSize().width() + 1;
    return {width, heightForWidth(width)};
}

int QueryHighlightedText::heightForWidth(int width) const
{
    return layoutFor(width, nullptr).height;
}

void QueryHighlightedText::placeTrailing()
{
    if (m_trailing.isEmpty())
        return;
    QPointF at = layoutFor(width(), nullptr).trailingAt;
    for (const QPointer<QWidget> &part : std::as_const(m_trailing)) {
        if (!part)
            continue;
        const QSize hint = part->sizeHint();
        part->setGeometry(QRect(at.toPoint(), hint));
        at.rx() += hint.width() + QueryHighlightMetrics::kTrailingSpacing;
    }
}

void QueryHighlightedText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTrailing();
}

void QueryHighlightedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    layoutFor(width(), &painter);
}

} // namespace velmo
