#include "shared/repository/repository_log.h"

Q_LOGGING_CATEGORY(lcBaiduNetdiskRepository, "baidu_netdisk_repository")
Q_LOGGING_CATEGORY(lcDouyinImport, "DouyinImport")
Q_LOGGING_CATEGORY(lcPlayProgressRepository, "PlayProgressRepository")
Q_LOGGING_CATEGORY(lcTranscriptRepository, "TranscriptRepository")

namespace velmo::repository_log {

void plainLine(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace velmo::repository_log
