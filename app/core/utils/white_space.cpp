#include "core/utils/white_space.h"

namespace velmo {

bool isWhiteSpace(QChar character)
{
    // QChar::isSpace covers White_Space: U+0009..U+000D, U+0085 and the space separators.
    return character.isSpace() || character.unicode() == 0xFEFF;
}

QString trimWhiteSpace(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin)))
        ++begin;
    while (end > begin && isWhiteSpace(text.at(end - 1)))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

bool isBlank(const std::optional<QString> &text)
{
    return !text || isBlank(*text);
}

} // namespace velmo
