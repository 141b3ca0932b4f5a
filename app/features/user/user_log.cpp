#include "features/user/user_log.h"

Q_LOGGING_CATEGORY(lcUserCubit, "UserCubit")

namespace velmo::user_log {

void warn(const QString &line)
{
    qCWarning(lcUserCubit).noquote() << line;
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

} // namespace velmo::user_log
