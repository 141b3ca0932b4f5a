#pragma once

// The order of names that people expect: "Lesson 2" before "Lesson 10".

#include <QString>

namespace velmo {

// Compares two texts token by token, a token being a run of the digits 0-9 or a run of other
// characters. Two digit runs compare as numbers of any length; other tokens compare as texts
// without case. When every shared token is equal, the text with fewer tokens comes first; texts
// that differ only in case are then ordered by their text tokens' characters ("Apple" before
// "apple"). Negative, zero or positive like QString::compare; equal numbers written with other
// leading zeros ("a01", "a1") compare equal.
int compareAlphaNatural(const QString &a, const QString &b);

} // namespace velmo
