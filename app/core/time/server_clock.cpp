#include "core/time/server_clock.h"

#include "core/scope/root_binding.h"

#include <QLocale>
#include <QRegularExpression>

namespace velmo {

namespace {

constexpr std::chrono::milliseconds kCorrectionThreshold = std::chrono::seconds(60);

std::optional<QDateTime> parseWith(const QString &text, const QString &format)
{
    QDateTime parsed = QLocale::c().toDateTime(text, format);
    if (!parsed.isValid())
        return std::nullopt;
    parsed.setTimeSpec(Qt::UTC);
    return parsed;
}

} // namespace

ServerClock::ServerClock(Clock &clock)
    : m_clock(clock)
    , m_stopwatch(clock)
{}

std::optional<QDateTime> ServerClock::parseHttpDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    // RFC 1123: "Sun, 06 Nov 1994 08:49:37 GMT"
    if (auto parsed = parseWith(trimmed, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")))
        return parsed;
    // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"; two-digit years are read as 19xx or 20xx.
    static const QRegularExpression rfc850(
        QStringLiteral("^[A-Za-z]+, (\\d{2})-([A-Za-z]{3})-(\\d{2}) (\\d{2}:\\d{2}:\\d{2}) GMT$"));
    if (const auto match = rfc850.match(trimmed); match.hasMatch()) {
        const int shortYear = match.captured(3).toInt();
        const int year = shortYear < 70 ? 2000 + shortYear : 1900 + shortYear;
        const QString normalized = match.captured(1) + QLatin1Char(' ') + match.captured(2) +
                                   QLatin1Char(' ') + QString::number(year) + QLatin1Char(' ') +
                                   match.captured(4);
        if (auto parsed = parseWith(normalized, QStringLiteral("dd MMM yyyy HH:mm:ss")))
            return parsed;
    }
    // asctime: "Sun Nov  6 08:49:37 1994"
    static const QRegularExpression asctime(
        QStringLiteral("^[A-Za-z]{3} ([A-Za-z]{3}) +(\\d{1,2}) (\\d{2}:\\d{2}:\\d{2}) (\\d{4})$"));
    if (const auto match = asctime.match(trimmed); match.hasMatch()) {
        const QString normalized = match.captured(2).rightJustified(2, QLatin1Char('0')) +
                                   QLatin1Char(' ') + match.captured(1) + QLatin1Char(' ') +
                                   match.captured(4) + QLatin1Char(' ') + match.captured(3);
        if (auto parsed = parseWith(normalized, QStringLiteral("dd MMM yyyy HH:mm:ss")))
            return parsed;
    }
    return std::nullopt;
}

void ServerClock::observe(const std::optional<QString> &dateHeader)
{
    if (!dateHeader)
        return;
    const std::optional<QDateTime> serverTime = parseHttpDate(*dateHeader);
    if (!serverTime)
        return;
    const QDateTime local = m_clock.now();
    const std::chrono::milliseconds difference(local.msecsTo(*serverTime));
    // An answer within a minute of the local clock cancels an earlier correction.
    m_offset = std::chrono::abs(difference) >= kCorrectionThreshold ? difference
                                                                    : std::chrono::milliseconds(0);
    m_lastObservation = local;
    m_stopwatch.restart();
}

QDateTime ServerClock::now() const
{
    return m_clock.now().addMSecs(m_offset.count());
}

bool ServerClock::needsRecalibration() const
{
    if (!m_lastObservation)
        return false;
    const std::chrono::milliseconds wallPassed(m_lastObservation->msecsTo(m_clock.now()));
    const auto drift =
        wallPassed - std::chrono::duration_cast<std::chrono::milliseconds>(m_stopwatch.elapsed());
    return std::chrono::abs(drift) >= kCorrectionThreshold;
}

ServerClock &serverClock()
{
    return RootBinding<ServerClock>::get("serverClock()");
}

} // namespace velmo
