#pragma once

// The language part of a language tag, as language matching compares them.

#include <QString>

namespace velmo {

// The part before the first "_" when the text has one, else before the first "-", else the text
// itself: "zh_Hant-TW" gives "zh", "en-US" gives "en", "fr" gives "fr". Neither trims nor changes
// case.
QString extractLanguageCode(const QString &language);

} // namespace velmo
