#pragma once

// The release-notes section list of the changelog and the update dialogs: each section's title
// as a chip in the primary container colours, then its items as bulleted, wrapping rows.

#include "features/notices/changelog_sections.h"

#include <QWidget>

#include <optional>

namespace velmo {

struct ChangelogContentMetrics
{
    static constexpr qreal kTitleSize = 13;
    static constexpr qreal kTitleRadius = 12;
    static constexpr QMargins kTitlePadding{10, 4, 10, 4};
    static constexpr int kTitleGap = 10;
    static constexpr int kBulletSize = 6;
    static constexpr int kBulletGap = 8;
    static constexpr qreal kItemSize = 14;
    static constexpr qreal kItemLineHeight = 1.5;
    static constexpr int kItemGap = 10;
    static constexpr int kSectionGap = 16;
};

class ChangelogContent : public QWidget
{
    Q_OBJECT

public:
    // `topSpacing` above the first section when greater than zero.
    ChangelogContent(const QList<ChangelogSection> &sections, const QStringList &entries,
                     const std::optional<QString> &fallbackTitle, int topSpacing,
                     QWidget *parent = nullptr);

    // What is shown; empty shows nothing.
    const QList<ResolvedChangelogSection> &sections() const { return m_sections; }

private:
    QList<ResolvedChangelogSection> m_sections;
};

} // namespace velmo
