#pragma once

// Loop counts and sentence indexes step up by one without passing the largest int. A count held
// at the largest int stays there, and "count + 1 < target" still reads as it would for any count
// past the target, since no target exceeds the largest int.

#include <limits>

namespace velmo {

constexpr int saturatingIncrement(int value)
{
    return value < std::numeric_limits<int>::max() ? value + 1 : value;
}

} // namespace velmo
