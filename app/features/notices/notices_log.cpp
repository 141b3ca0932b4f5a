#include "features/notices/notices_log.h"

Q_LOGGING_CATEGORY(lcAnnouncementService, "AnnouncementService")
Q_LOGGING_CATEGORY(lcReviewPromptService, "ReviewPromptService")

namespace velmo::notices_log {

void announcement(const QString &line)
{
    qCWarning(lcAnnouncementService).noquote() << line;
}

void reviewPrompt(const QString &line)
{
    qCWarning(lcReviewPromptService).noquote() << line;
}

void debug(const QString &line)
{
    qDebug().noquote() << line;
}

} // namespace velmo::notices_log
