#include "shared/models/content/rss_feed.h"

#include "core/utils/record_hash.h"

#include <array>

namespace velmo {

VELMO_RECORD_HASH(RssEnclosure)
VELMO_RECORD_HASH(RssItunes)
VELMO_RECORD_HASH(RssFeedItem)
VELMO_RECORD_HASH(RssFeed)

qint64 itunesDurationSeconds(QStringView text)
{
    const QList<QStringView> parts = text.split(u':');
    static constexpr std::array<qint64, 3> kUnits{1, 60, 3600};
    qint64 seconds = 0;
    for (qsizetype i = 0; i < static_cast<qsizetype>(kUnits.size()) && i < parts.size(); ++i) {
        bool ok = false;
        const qint64 value = parts[parts.size() - 1 - i].toLongLong(&ok);
        if (ok)
            seconds += value * kUnits[static_cast<size_t>(i)];
    }
    return seconds;
}

} // namespace velmo
