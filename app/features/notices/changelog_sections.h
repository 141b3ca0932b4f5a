#pragma once

// Release notes come as structured sections or as flat lines in which some lines are section
// headers ("新增", "优化", "修复" or their English names, with a trailing colon or comma), and a
// line may pack several entries in braces. These pure functions turn either form into the titled
// sections the changelog and the update dialog show.

#include "shared/models/announcement/changelog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

struct ResolvedChangelogSection
{
    std::optional<QString> title;
    // Never empty.
    QStringList items;

    bool operator==(const ResolvedChangelogSection &) const = default;
};

size_t qHash(const ResolvedChangelogSection &record, size_t seed = 0) noexcept;

// Trimmed, without leading and trailing runs of ",", and without one pair of enclosing double
// quotes.
QString normalizeChangelogEntry(const QString &entry);

// "{a, "b, c"}" gives its pieces cut at the commas outside double quotes (quotes kept, empty
// pieces included); any other entry is given back as it came.
QStringList splitPackedChangelogEntry(const QString &entry);

// The section title a header line stands for ("新增", "优化" or "修复"), or none for an ordinary
// line. The comparison is exact: "NEW" and "fixes" are ordinary lines.
std::optional<QString> changelogHeaderTitle(const QString &text);

// The structured sections when any of them has an item left; otherwise the flat entries, grouped
// under their headers, entries before the first header under `fallbackTitle`.
QList<ResolvedChangelogSection>
resolveChangelogSections(const QList<ChangelogSection> &sections, const QStringList &entries,
                         const std::optional<QString> &fallbackTitle);

} // namespace velmo
