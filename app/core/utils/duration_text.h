#pragma once

// Durations as the clock texts the screens show.

#include <QString>

#include <chrono>

namespace velmo {

// "MM:SS" below one hour, "HH:MM:SS" from one hour on, each part at least two digits and cut
// toward zero (hours are not limited to 99); a negative duration gives "00:00".
QString toHHMMSS(std::chrono::microseconds duration);

// Whole minutes of a number of seconds, rounded up: 1 s is 1 minute, 60 s is 1, 61 s is 2.
qint64 minutesRoundedUp(qint64 seconds);

} // namespace velmo
