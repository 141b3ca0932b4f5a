#include "core/player/player_log.h"

Q_LOGGING_CATEGORY(lcMediaKitAdapter, "MediaKitAdapter")

namespace velmo::media_kit_log {

void info(const QString &line)
{
    qCInfo(lcMediaKitAdapter).noquote() << line;
}

void warning(const QString &line)
{
    qCWarning(lcMediaKitAdapter).noquote() << line;
}

} // namespace velmo::media_kit_log
