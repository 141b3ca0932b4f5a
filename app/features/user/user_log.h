#pragma once

// The logger name of the user holder: "UserCubit". Coroutines log through these functions.

#include <QLoggingCategory>
#include <QString>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcUserCubit)

namespace velmo::user_log {

void warn(const QString &line);
// The text of what was thrown: the exception's own text.
QString describe(std::exception_ptr error);

} // namespace velmo::user_log
