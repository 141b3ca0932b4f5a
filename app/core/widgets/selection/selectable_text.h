#pragma once

// A text part whose text the user can select inside a SelectionToolbarArea: it lays out and
// paints its text, answers which text position lies under a point, and paints the part of the
// selection the area gives it. It takes no mouse input itself, so a drag across several of them
// reaches the enclosing area as one selection. Outside an area it is a plain text.

#include "core/widgets/theme/text_styles.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <optional>
#include <utility>

namespace velmo {

class SelectableText : public QWidget
{
    Q_OBJECT

public:
    explicit SelectableText(QString text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(QString text);
    // The text's size, weight and colour (the theme's text colour when the style has none).
    void setTextStyle(TextStyle style);
    // Character formats over ranges of the text (a highlighted match).
    void setFormats(QList<QTextLayout::FormatRange> formats);
    void setWordWrap(bool wrap);
    void setAlignment(Qt::Alignment alignment);

    // The text position nearest to `point` (in this widget's coordinates).
    int positionAt(QPointF point) const;
    // The box of the text position `position`, one line high.
    QRectF cursorRect(int position) const;
    // The boundaries of the word at `position`.
    std::pair<int, int> wordAt(int position) const;

    // The selected range the enclosing area gave this text (empty when start == end).
    void setSelection(int start, int end);
    std::pair<int, int> selection() const { return {m_selectionStart, m_selectionEnd}; }
    QString selectedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wordWrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Lays the text out at `width` (unbounded without wrapping) and gives its height.
    qreal layOut(QTextLayout &layout, qreal width) const;
    QFont textFont() const;
    void textChanged();

    QString m_text;
    TextStyle m_style;
    QList<QTextLayout::FormatRange> m_formats;
    bool m_wordWrap = true;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
};

} // namespace velmo
