#include "features/app/app_bloc_observer.h"

#include "core/logging/bootstrap_log.h"

namespace velmo {

void AppBlocObserver::onError(const CubitBase &cubit, const QString &error,
                              const QStringList &stackTrace)
{
    qCWarning(lcBootstrap).noquote() << QStringLiteral("onError(") + cubit.typeName() +
                                            QStringLiteral(", ") + error + QStringLiteral(", ") +
                                            stackTrace.join(QLatin1Char('\n')) + QLatin1Char(')');
}

} // namespace velmo
