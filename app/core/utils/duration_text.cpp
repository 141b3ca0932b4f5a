#include "core/utils/duration_text.h"

namespace velmo {
namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString toHHMMSS(std::chrono::microseconds duration)
{
    if (duration.count() < 0)
        return QStringLiteral("00:00");
    const qint64 totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const qint64 hours = totalSeconds / 3600;
    const QString minutesAndSeconds =
        twoDigits(totalSeconds / 60 % 60) + QLatin1Char(':') + twoDigits(totalSeconds % 60);
    if (hours == 0)
        return minutesAndSeconds;
    return twoDigits(hours) + QLatin1Char(':') + minutesAndSeconds;
}

qint64 minutesRoundedUp(qint64 seconds)
{
    if (seconds <= 0)
        return 0;
    return (seconds + 59) / 60;
}

} // namespace velmo
