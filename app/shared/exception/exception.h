#pragma once

// The application's failure kinds that cross module borders.

#include <exception>

namespace velmo {

// The server could not be reached at all. The user fetch raises it so that a silent refresh can
// keep the cached user instead of showing a failure.
class NetworkUnreachableException : public std::exception
{
public:
    NetworkUnreachableException() = default;
    const char *what() const noexcept override { return "NetworkUnreachableException"; }
};

} // namespace velmo
