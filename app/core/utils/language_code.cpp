#include "core/utils/language_code.h"

namespace velmo {

QString extractLanguageCode(const QString &language)
{
    qsizetype end = language.indexOf(QLatin1Char('_'));
    if (end < 0)
        end = language.indexOf(QLatin1Char('-'));
    return end < 0 ? language : language.left(end);
}

} // namespace velmo
