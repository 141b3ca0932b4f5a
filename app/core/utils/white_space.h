#pragma once

// White space as the data model's text rules count it: the characters with the Unicode
// White_Space property and the byte-order mark U+FEFF.

#include <QString>
#include <QStringView>

#include <optional>

namespace velmo {

bool isWhiteSpace(QChar character);
// The text without white space at either end.
QString trimWhiteSpace(const QString &text);
// Null, or nothing but white space.
bool isBlank(const std::optional<QString> &text);
inline bool isBlank(const QString &text)
{
    return trimWhiteSpace(text).isEmpty();
}
// Not null and at least one character long; white space counts.
inline bool isNonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace velmo
