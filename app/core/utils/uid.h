#pragma once

// Short random identifiers for temporary file names, job identifiers and the base paths of
// uploaded objects.

#include <QString>

namespace velmo {

class Uid
{
public:
    static constexpr int length = 16;

    // A new identifier of `length` characters, each drawn from the system's secure random
    // source out of the 64 URL-safe characters A-Z, a-z, 0-9, "-" and "_".
    static QString get();
};

} // namespace velmo
