#pragma once

// The kit gallery: one page that shows every part of the kit, in sections, for looking at the
// kit in both themes (a debug page, and the grabs of the kit's tests). Parts built elsewhere in
// the kit join through addSection.

#include "core/time/clock.h"

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace velmo {

struct KitGalleryMetrics
{
    static constexpr int kWidth = 720;
    static constexpr int kPadding = 24;
    static constexpr int kSectionSpacing = 20;
    static constexpr int kItemSpacing = 12;
};

class KitGallery : public QWidget
{
    Q_OBJECT

public:
    // The clock drives the parts with timed rules (refresh on visible).
    explicit KitGallery(Clock &clock, QWidget *parent = nullptr);

    // A titled section of parts in a row that wraps; the gallery takes them.
    void addSection(const QString &title, const QList<QWidget *> &parts);
    QStringList sectionTitles() const { return m_titles; }

    // Its fixed width, as high as its wrapping sections need.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addKitSections();
    // The buttons that open the dialogs and sheets, and the selectable text.
    void addDialogSections();

    Clock &m_clock;
    QVBoxLayout *m_column;
    QStringList m_titles;
};

} // namespace velmo
