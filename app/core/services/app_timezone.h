#pragma once

// The application's time zone: the device's IANA time-zone name, read at start-up and again
// whenever someone asks for a refresh (the application's return to the foreground, the
// reminders). The API client sends it with every request and waits for a refresh in flight.

#include "core/async/lifetime_guard.h"
#include "core/async/request_merger.h"
#include "core/time/clock.h"

#include <QString>

#include <chrono>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

namespace velmo {

// Where the device's time zone comes from.
class TimezoneSource
{
public:
    virtual ~TimezoneSource() = default;
    // The IANA name of the local time zone ("Europe/Berlin"); throws when it cannot be read.
    virtual QCoro::Task<QString> localTimezone() = 0;
};

// The system's zone as the toolkit reports it (IANA names on every platform).
class SystemTimezoneSource final : public TimezoneSource
{
public:
    QCoro::Task<QString> localTimezone() override;
};

class AppTimezone
{
public:
    // A read that takes longer counts as failed; its late answer is dropped.
    static constexpr std::chrono::milliseconds kReadLimit{3000};

    AppTimezone(TimezoneSource &source, Clock &clock);

    // None until the first read succeeded.
    std::optional<QString> appTimezone() const { return m_timezone; }

    // Joins the read in flight, or starts one. Completes once the name was read again, or the
    // read failed or ran out of time: then "Failed to get IANA timezone: " and the error go to
    // the "timezone" logger and the earlier name stays. Never throws.
    QCoro::Task<void> refreshAppTimezone();
    // Waits for the read in flight, if there is one; starts none.
    QCoro::Task<void> awaitRefreshInFlight();
    bool isRefreshing() const { return m_reads.isInFlight(std::monostate()); }

private:
    QCoro::Task<void> readAppTimezone();

    TimezoneSource &m_source;
    Clock &m_clock;
    std::optional<QString> m_timezone;
    RequestMerger<std::monostate, void> m_reads;
    LifetimeGuard m_lifetime{"The app time zone"};
};

} // namespace velmo
