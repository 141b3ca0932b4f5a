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

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace velmo::notices_log
