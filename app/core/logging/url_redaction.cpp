#include "core/logging/url_redaction.h"

#include "core/logging/redaction.h"

namespace velmo {

QString redactUrlUserInfo(const QString &url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = scheme < 0 ? 0 : scheme + 3;
    qsizetype authorityEnd = url.size();
    for (const QChar end : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(end, authorityStart);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    if (authorityEnd == authorityStart)
        return url;
    // The last "@" of the authority ends the user-info (a password may hold "@" unencoded).
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at < authorityStart)
        return url;
    return url.left(authorityStart) + redactedValue() + url.mid(at);
}

} // namespace velmo
