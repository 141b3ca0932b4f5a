#include "core/logging/log.h"

namespace velmo {

QString logEvent(const QString &event, std::initializer_list<std::pair<QString, QString>> fields)
{
    QString line = event;
    for (const auto &[key, value] : fields) {
        line += QLatin1Char(' ') + key + QLatin1Char('=');
        if (value.contains(QLatin1Char(' ')))
            line += QLatin1Char('"') + value + QLatin1Char('"');
        else
            line += value;
    }
    return line;
}

} // namespace velmo
