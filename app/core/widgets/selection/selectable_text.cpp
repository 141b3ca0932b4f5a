#include "core/widgets/selection/selectable_text.h"

#include "core/widgets/theme/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// Opacity of the primary colour behind selected text.
constexpr qreal kSelectionOpacity = 0.3;
// The width a text is measured at for its preferred size.
constexpr qreal kPreferredWidth = 1e5;

} // namespace

SelectableText::SelectableText(QString text, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
{
    setCursor(Qt::IBeamCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SelectableText::setText(QString text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    m_selectionStart = m_selectionEnd = 0;
    textChanged();
}

void SelectableText::setTextStyle(TextStyle style)
{
    m_style = std::move(style);
    textChanged();
}

void SelectableText::setFormats(QList<QTextLayout::FormatRange> formats)
{
    m_formats = std::move(formats);
    textChanged();
}

void SelectableText::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    textChanged();
}

void SelectableText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QFont SelectableText::textFont() const
{
    return m_style.font(font());
}

qreal SelectableText::layOut(QTextLayout &layout, qreal width) const
{
    layout.setText(m_text);
    layout.setFont(textFont());
    QTextOption option(m_alignment);
    option.setWrapMode(m_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(m_formats);
    layout.beginLayout();
    qreal height = 0;
    const qreal lineWidth = std::max<qreal>(1, width);
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    if (m_text.isEmpty())
        height = QFontMetricsF(textFont()).height();
    return height;
}

int SelectableText::positionAt(QPointF point) const
{
    QTextLayout layout;
    layOut(layout, width());
    const int lines = layout.lineCount();
    if (lines == 0)
        return 0;
    if (point.y() < 0)
        return 0;
    for (int index = 0; index < lines; ++index) {
        const QTextLine line = layout.lineAt(index);
        if (point.y() < line.y() + line.height() || index == lines - 1)
            return line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
    }
    return int(m_text.size());
}

QRectF SelectableText::cursorRect(int position) const
{
    QTextLayout layout;
    layOut(layout, width());
    const QTextLine line = layout.lineForTextPosition(std::clamp(position, 0, int(m_text.size())));
    if (!line.isValid())
        return QRectF(0, 0, 1, height());
    const qreal x = line.cursorToX(position);
    return QRectF(x, line.y(), 1, line.height());
}

std::pair<int, int> SelectableText::wordAt(int position) const
{
    const int length = int(m_text.size());
    if (length == 0)
        return {0, 0};
    position = std::clamp(position, 0, length);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text);
    finder.setPosition(position);
    int start =
        finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            ? position
            : int(finder.toPreviousBoundary());
    if (start < 0)
        start = 0;
    finder.setPosition(start);
    int end = int(finder.toNextBoundary());
    if (end < 0)
        end = length;
    return {start, end};
}

void SelectableText::setSelection(int start, int end)
{
    const int length = int(m_text.size());
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    if (start > end)
        std::swap(start, end);
    if (start == m_selectionStart && end == m_selectionEnd)
        return;
    m_selectionStart = start;
    m_selectionEnd = end;
    update();
}

QString SelectableText::selectedText() const
{
    return m_text.mid(m_selectionStart, m_selectionEnd - m_selectionStart);
}

QSize SelectableText::sizeHint() const
{
    QTextLayout layout;
    layOut(layout, kPreferredWidth);
    qreal natural = 0;
    for (int index = 0; index < layout.lineCount(); ++index)
        natural = std::max(natural, layout.lineAt(index).naturalTextWidth());
    const qreal height = layOut(layout, kPreferredWidth);
    return QSize(int(std::ceil(natural)), int(std::ceil(height)));
}

QSize SelectableText::minimumSizeHint() const
{
    if (!m_wordWrap)
        return sizeHint();
    const QFontMetricsF metrics(textFont());
    return QSize(int(std::ceil(metrics.averageCharWidth())), int(std::ceil(metrics.height())));
}

int SelectableText::heightForWidth(int width) const
{
    QTextLayout layout;
    return int(std::ceil(layOut(layout, width)));
}

void SelectableText::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    QPainter painter(this);
    painter.setPen(m_style.colorOr(theme.textColor()));
    QTextLayout layout;
    layOut(layout, width());
    QList<QTextLayout::FormatRange> selections;
    if (m_selectionEnd > m_selectionStart) {
        QTextLayout::FormatRange selected;
        selected.start = m_selectionStart;
        selected.length = m_selectionEnd - m_selectionStart;
        QColor background = theme.colors.primary;
        background.setAlphaF(float(kSelectionOpacity));
        selected.format.setBackground(background);
        selections.append(selected);
    }
    layout.draw(&painter, QPointF(0, 0), selections);
}

void SelectableText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        textChanged();
    QWidget::changeEvent(event);
}

void SelectableText::textChanged()
{
    updateGeometry();
    update();
}

// The enclosing selection area handles the pointer.
void SelectableText::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void SelectableText::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}

void SelectableText::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}

void SelectableText::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->ignore();
}

} // namespace velmo
