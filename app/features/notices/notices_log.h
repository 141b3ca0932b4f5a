#pragma once

// The logger names the notices write under: "AnnouncementService", "ReviewPromptService", and
// the unnamed debug output for the changelog, the version check and the Windows update, whose
// failures must not disturb the user.

#include <QLoggingCategory>
#include <QString>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcAnnouncementService)
Q_DECLARE_LOGGING_CATEGORY(lcReviewPromptService)

namespace velmo::notices_log {

// Written outside the coroutines that report them.
void announcement(const QString &line);
void reviewPrompt(const QString &line);
void debug(const QString &line);
// The text of what was thrown.
QString describe(std::exception_ptr error);

} // namespace velmo::notices_log
