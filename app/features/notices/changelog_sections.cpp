#include "features/notices/changelog_sections.h"

#include "core/utils/record_hash.h"

#include <utility>

namespace velmo {

VELMO_RECORD_HASH(ResolvedChangelogSection)

namespace {

QString stripCommaRuns(QString text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(','))
        ++start;
    qsizetype end = text.size();
    while (end > start && text.at(end - 1) == QLatin1Char(','))
        --end;
    return text.mid(start, end - start);
}

bool isHeaderTail(QChar c)
{
    return c == QLatin1Char(':') || c == QChar(0xFF1A) || c == QLatin1Char(',') ||
           c == QChar(0xFF0C) || c.isSpace();
}

} // namespace

QString normalizeChangelogEntry(const QString &entry)
{
    QString text = stripCommaRuns(entry.trimmed()).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2).trimmed();
    return text;
}

QStringList splitPackedChangelogEntry(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')) || !trimmed.endsWith(QLatin1Char('}')) ||
        trimmed.size() < 2)
        return {entry};
    const QString inner = trimmed.mid(1, trimmed.size() - 2);
    QStringList pieces;
    QString current;
    bool quoted = false;
    for (const QChar c : inner) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            pieces.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    pieces.append(current);
    return pieces;
}

std::optional<QString> changelogHeaderTitle(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isHeaderTail(text.at(end - 1)))
        --end;
    const QString head = text.left(end);
    static const QString kNew = QStringLiteral("新增");
    static const QString kImprovement = QStringLiteral("优化");
    static const QString kFix = QStringLiteral("修复");
    if (head == kNew || head == QLatin1String("new") || head == QLatin1String("New"))
        return kNew;
    if (head == kImprovement || head == QLatin1String("improvement") ||
        head == QLatin1String("Improvement"))
        return kImprovement;
    if (head == kFix || head == QLatin1String("fix") || head == QLatin1String("Fix"))
        return kFix;
    return std::nullopt;
}

QList<ResolvedChangelogSection>
resolveChangelogSections(const QList<ChangelogSection> &sections, const QStringList &entries,
                         const std::optional<QString> &fallbackTitle)
{
    QList<ResolvedChangelogSection> resolved;
    for (const ChangelogSection &section : sections) {
        ResolvedChangelogSection next;
        for (const QString &item : section.items) {
            const QString normalized = normalizeChangelogEntry(item);
            if (!normalized.isEmpty())
                next.items.append(normalized);
        }
        if (next.items.isEmpty())
            continue;
        const QString title = section.title.trimmed();
        if (!title.isEmpty())
            next.title = title;
        else if (section.type)
            next.title = changelogHeaderTitle(*section.type);
        resolved.append(std::move(next));
    }
    if (!resolved.isEmpty())
        return resolved;

    std::optional<QString> currentTitle = fallbackTitle;
    QStringList collected;
    for (const QString &entry : entries) {
        for (const QString &piece : splitPackedChangelogEntry(entry)) {
            const QString text = normalizeChangelogEntry(piece);
            if (text.isEmpty())
                continue;
            if (const std::optional<QString> header = changelogHeaderTitle(text)) {
                if (!collected.isEmpty())
                    resolved.append({currentTitle, std::exchange(collected, {})});
                currentTitle = header;
                continue;
            }
            collected.append(text);
        }
    }
    if (!collected.isEmpty())
        resolved.append({currentTitle, collected});
    return resolved;
}

} // namespace velmo
