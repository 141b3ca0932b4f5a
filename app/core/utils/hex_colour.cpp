#include "core/utils/hex_colour.h"

#include <QRegularExpression>

#include <stdexcept>

namespace velmo {

quint32 argbFromHex(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("\\A#(?:[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})\\z"));
    if (!hex.match(text).hasMatch())
        throw std::invalid_argument("a colour is \"#\" and six or eight hexadecimal digits");
    const quint32 value = text.mid(1).toUInt(nullptr, 16);
    return text.size() == 7 ? 0xFF000000u | value : value;
}

} // namespace velmo
