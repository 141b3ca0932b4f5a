#pragma once

// The server-corrected clock. Every answer of the application server passes its date header to
// observe(); the offset follows the server only when the two clocks differ by a minute or more.

#include "core/time/clock.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace velmo {

class ServerClock
{
public:
    explicit ServerClock(Clock &clock);

    // Takes the date header of a server answer; a missing or unreadable header changes nothing.
    void observe(const std::optional<QString> &dateHeader);
    // The local time in UTC plus the offset.
    QDateTime now() const;
    // True when the local wall clock moved by a minute or more since the last observation.
    bool needsRecalibration() const;
    std::chrono::milliseconds offset() const { return m_offset; }

    // An HTTP date in the RFC 1123, RFC 850 or asctime form, as UTC.
    static std::optional<QDateTime> parseHttpDate(const QString &text);

private:
    Clock &m_clock;
    std::chrono::milliseconds m_offset{0};
    std::optional<QDateTime> m_lastObservation;
    Stopwatch m_stopwatch;
};

// The application's one server clock, the application root's. Throws RootNotReadyError (after a
// critical log line) while no root exists.
ServerClock &serverClock();

} // namespace velmo
