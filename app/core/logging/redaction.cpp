#include "core/logging/redaction.h"

namespace velmo {

bool isSensitiveName(QStringView name)
{
    static const QLatin1String kMarkers[] = {
        QLatin1String("authorization"), QLatin1String("cookie"),   QLatin1String("token"),
        QLatin1String("secret"),        QLatin1String("password"), QLatin1String("bearer"),
    };
    for (const QLatin1String marker : kMarkers) {
        if (name.contains(marker, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString redactedValue()
{
    return QStringLiteral("<redacted>");
}

} // namespace velmo
