#pragma once

// Colours written as hexadecimal text, as the server and the stores send them.

#include <QString>

namespace velmo {

// The 0xAARRGGBB value of "#" and six hexadecimal digits (opaque) or "#" and eight (alpha
// first). Throws std::invalid_argument for any other text.
quint32 argbFromHex(const QString &text);

} // namespace velmo
