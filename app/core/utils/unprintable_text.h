#pragma once

// Removes what a file name or a plain-text export must not carry: control characters (other than
// tab, line feed and carriage return), U+007F to U+009F, the zero-width joiners U+200C and U+200D,
// the symbol and dingbat block U+2600 to U+27BF, variation selectors U+FE00 to U+FE0F and the
// emoji block U+1F300 to U+1F9FF. Everything else is kept in order.

#include <QString>

namespace velmo {

QString stripEmojiAndUnprintable(const QString &text);

} // namespace velmo
