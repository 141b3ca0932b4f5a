#include "core/services/app_timezone.h"

#include "core/async/time_limit.h"
#include "core/services/services_log.h"

#include <QByteArray>
#include <QTimeZone>

#include <exception>
#include <stdexcept>

namespace velmo {

namespace {

// Log lines are written outside the coroutines: a logging statement inside one would put a type
// of this file's own into the coroutine's frame.
void logReadFailure(const QString &error)
{
    qCWarning(lcTimezone).noquote() << QStringLiteral("Failed to get IANA timezone: ") + error;
}

} // namespace

QCoro::Task<QString> SystemTimezoneSource::localTimezone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id.isEmpty())
        throw std::runtime_error("the system reports no time zone");
    co_return QString::fromUtf8(id);
}

AppTimezone::AppTimezone(TimezoneSource &source, Clock &clock)
    : m_source(source)
    , m_clock(clock)
{}

QCoro::Task<void> AppTimezone::refreshAppTimezone()
{
    return m_reads.run(std::monostate(), [this] { return readAppTimezone(); });
}

QCoro::Task<void> AppTimezone::awaitRefreshInFlight()
{
    if (!isRefreshing())
        co_return;
    // Joins the read; with one in flight the merger starts nothing.
    co_await m_reads.run(std::monostate(), []() -> QCoro::Task<void> { co_return; });
}

QCoro::Task<void> AppTimezone::readAppTimezone()
{
    const LifetimeToken alive = m_lifetime.token();
    QString failure;
    try {
        std::optional<QString> name =
            co_await withTimeLimit(m_clock, kReadLimit, m_source.localTimezone());
        if (name) {
            if (!alive)
                co_return;
            m_timezone = std::move(*name);
            co_return;
        }
        failure = QStringLiteral("no answer within %1 ms").arg(kReadLimit.count());
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    logReadFailure(failure);
}

} // namespace velmo
