// What the library asks of an entry: its sort date, its running transcriptions and whether it
// stays out of the root level. Pure functions of the entry.

#include "shared/models/library/library_entry.h"

namespace velmo {

DateTime LibraryEntry::effectiveSortDate() const
{
    QList<DateTime> candidates{createdAt};
    const auto append = [&candidates](const std::optional<DateTime> &moment) {
        if (moment)
            candidates.append(*moment);
    };
    if (backing) {
        append(backing->lastPlayedAt());
        if (const auto *source = backing->contentSource()) {
            append(source->latestTranscriptCreatedAt);
            append(source->latestTranscribedAt);
        } else if (const auto *transcript = backing->transcript()) {
            append(transcript->transcribedAt);
        } else if (const auto *folder = backing->folder()) {
            append(folder->latestTranscribedAt);
        }
    }
    // A later candidate at the same moment wins.
    DateTime latest = candidates.first();
    for (qsizetype i = 1; i < candidates.size(); ++i) {
        if (!latest.isAfter(candidates.at(i)))
            latest = candidates.at(i);
    }
    return latest;
}

QList<qint64> LibraryEntry::runningTranscriptIds() const
{
    if (!backing)
        return {};
    if (const auto *transcript = backing->transcript()) {
        if (transcript->status == QStringLiteral("RUNNING") && targetId)
            return {*targetId};
        return {};
    }
    if (const auto *source = backing->contentSource())
        return source->runningTranscriptIds;
    return {};
}

bool LibraryEntry::shouldHideAtRoot() const
{
    if (type != LibraryEntryType::transcript || !backing)
        return false;
    const auto *transcript = backing->transcript();
    return transcript && transcript->contentSourceId.has_value();
}

} // namespace velmo
