#include "shared/storage/user_box_segment.h"

namespace velmo {

QString userBoxSegment(const QString &userId)
{
    if (userId.isEmpty())
        return QStringLiteral("guest");
    QString segment = userId;
    for (QChar &unit : segment) {
        const char16_t c = unit.unicode();
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                             (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!allowed)
            unit = QLatin1Char('_');
    }
    return segment;
}

} // namespace velmo
