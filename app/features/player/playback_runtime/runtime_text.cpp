#include "features/player/playback_runtime/runtime_text.h"

#include <algorithm>
#include <cstdlib>

namespace velmo::runtime_text {

QString duration(std::chrono::microseconds time)
{
    const qint64 total = time.count();
    const qint64 magnitude = total < 0 ? -total : total;
    const qint64 micros = magnitude % 1'000'000;
    const qint64 seconds = (magnitude / 1'000'000) % 60;
    const qint64 minutes = (magnitude / 60'000'000) % 60;
    const qint64 hours = magnitude / 3'600'000'000LL;
    return (total < 0 ? QStringLiteral("-") : QString()) +
           QStringLiteral("%1:%2:%3.%4")
               .arg(hours)
               .arg(minutes, 2, 10, QLatin1Char('0'))
               .arg(seconds, 2, 10, QLatin1Char('0'))
               .arg(micros, 6, 10, QLatin1Char('0'));
}

QString value(const QSet<QString> &set)
{
    QStringList items(set.cbegin(), set.cend());
    std::sort(items.begin(), items.end());
    return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
}

} // namespace velmo::runtime_text
