#include "core/utils/unprintable_text.h"

#include <QStringView>

namespace velmo {

namespace {

bool isRemoved(char32_t c)
{
    if (c < 0x20)
        return c != U'\t' && c != U'\n' && c != U'\r';
    return (c >= 0x7F && c <= 0x9F) || c == 0x200C || c == 0x200D || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F300 && c <= 0x1F9FF);
}

} // namespace

QString stripEmojiAndUnprintable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            if (!isRemoved(c)) {
                out.append(unit);
                out.append(text.at(i + 1));
            }
            ++i;
            continue;
        }
        if (!isRemoved(unit.unicode()))
            out.append(unit);
    }
    return out;
}

} // namespace velmo
