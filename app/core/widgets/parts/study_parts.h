#pragma once

// Parts of the study and content screens: the "last studied here" marker over a row, the
// study-time breakdown chips, and the header of a content source.

#include "core/widgets/parts/text_parts.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace velmo {

class Button;
class FlowLayout;

struct LastStudiedMarkerMetrics
{
    // The marker's distance from the child's start and top, and the room kept at the end.
    static constexpr int kInset = 6;
    static constexpr int kEndRoom = 28;
    static constexpr int kSpacing = 4;
};

// A child with, over its top-start corner, a column of the "Last studied here" tag (when
// marked) above a badge (when given). With neither it is the child alone. The column lets the
// pointer through.
class LastStudiedMarker : public QWidget
{
    Q_OBJECT

public:
    LastStudiedMarker(QWidget *child, bool marked, std::optional<int> maxWidth = std::nullopt,
                      QWidget *badge = nullptr, QWidget *parent = nullptr);

    bool showsMarker() const;
    TagWidget *tag() const { return m_tag; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOverlay();

    QPointer<QWidget> m_child;
    QWidget *m_overlay = nullptr;
    TagWidget *m_tag = nullptr;
    QPointer<QWidget> m_badge;
    std::optional<int> m_maxWidth;
};

struct StudyTimeTag
{
    QString label;
    qint64 seconds = 0;
};

struct StudyTimeBreakdownMetrics
{
    static constexpr int kSpacing = 6;
    static constexpr int kRunSpacing = 4;
    static constexpr qreal kChipFontSize = 12;
    static constexpr QMargins kChipPadding{8, 3, 8, 3};
    static constexpr qreal kChipRadius = 6;
};

// Nothing for a total below one second; else a wrap of small chips: the total study time in
// minutes rounded up, then each tag with seconds above 0 as "label N Min".
class StudyTimeBreakdown : public QWidget
{
    Q_OBJECT

public:
    StudyTimeBreakdown(qint64 totalSeconds, const QList<StudyTimeTag> &tags,
                       QWidget *parent = nullptr);

    // The chips' texts, in order.
    QStringList texts() const;

private:
    void rebuild();

    qint64 m_totalSeconds;
    QList<StudyTimeTag> m_tags;
    FlowLayout *m_layout;
};

struct ContentSourceHeaderMetrics
{
    static constexpr qreal kTitleSize = 20;
    static constexpr int kTitleMaxLines = 3;
    static constexpr int kDescriptionMaxLines = 3;
    static constexpr qreal kDescriptionSize = 14;
    static constexpr int kCoverSize = 96;
    static constexpr int kCoverGap = 16;
    static constexpr int kSpacing = 12;
    static constexpr int kFactSpacing = 8;
};

struct ContentSourceHeaderConfig
{
    QString title = {};
    // The cover shows only for an address that is not empty; the caller builds it.
    QString coverUrl = {};
    QWidget *cover = nullptr;
    QString description = {};
    // A part beside the title (a flag).
    QWidget *flag = nullptr;
    QList<QWidget *> facts = {};
    QList<QWidget *> actions = {};
    QString expandLabel = {};
    QString collapseLabel = {};
};

// A content source's header: the cover beside the title (20 px bold, at most three lines) with
// the facts in a wrapping row and the actions; below, the trimmed description when not empty,
// collapsed to three lines ending "… " and the expand label, which opens it whole (then the
// collapse label closes it).
class ContentSourceHeader : public QWidget
{
    Q_OBJECT

public:
    explicit ContentSourceHeader(ContentSourceHeaderConfig config, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Whether the description is longer than its collapsed lines.
    bool descriptionOverflows() const;
    KitText *descriptionText() const { return m_description; }
    Button *toggleButton() const { return m_toggle; }
    QWidget *cover() const { return m_cover; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateDescription();

    ContentSourceHeaderConfig m_config;
    QPointer<QWidget> m_cover;
    KitText *m_description = nullptr;
    Button *m_toggle = nullptr;
    bool m_expanded = false;
};

} // namespace velmo
