#pragma once

// The calling thread's stack, one line per frame, innermost first, for log lines and error
// screens. Frames are named as far as the platform's symbol lookup can (a function name, else a
// module and an address); the function itself is left out.

#include <QStringList>

namespace velmo {

QStringList currentStackTrace();

} // namespace velmo
