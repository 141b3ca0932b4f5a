#include "core/services/player_control_diagnostics.h"

#include "core/async/time_limit.h"

#include <QHashFunctions>

namespace velmo {

namespace {

QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

bool isPlainValue(const json::Value &value)
{
    return value.is_null() || value.is_number() || value.is_bool() || value.is_string();
}

void writeIndented(const json::Value &value, int depth, QByteArray &out)
{
    const QByteArray pad(depth * 2, ' ');
    const QByteArray inner((depth + 1) * 2, ' ');
    if (value.is_object()) {
        const auto &object = value.get_object();
        if (object.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto &member : object) {
            if (!first)
                out += ",\n";
            first = false;
            out += inner;
            out += json::toText(json::Value(member.key()));
            out += ": ";
            writeIndented(member.value(), depth + 1, out);
        }
        out += '\n' + pad + '}';
    } else if (value.is_array()) {
        const auto &array = value.get_array();
        if (array.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const auto &item : array) {
            if (!first)
                out += ",\n";
            first = false;
            out += inner;
            writeIndented(item, depth + 1, out);
        }
        out += '\n' + pad + ']';
    } else {
        out += json::toText(value);
    }
}

} // namespace

size_t qHash(const PlayerControlDiagnosticReport &record, size_t seed) noexcept
{
    return qHashMulti(seed, record.userId, record.generation, record.json);
}

QByteArray indentedJsonText(const json::Value &value)
{
    QByteArray out;
    writeIndented(value, 0, out);
    return out;
}

const QStringList &PlayerControlDiagnostics::knownKeys()
{
    static const QStringList keys{
        QStringLiteral("transcript_id"),
        QStringLiteral("adapter"),
        QStringLiteral("adapter_identity"),
        QStringLiteral("playing"),
        QStringLiteral("position_ms"),
        QStringLiteral("background"),
        QStringLiteral("player_generation"),
        QStringLiteral("lifecycle"),
        QStringLiteral("loop_mode"),
        QStringLiteral("sentence_index"),
        QStringLiteral("single_sentence_index"),
        QStringLiteral("interval_seconds"),
        QStringLiteral("interval_remaining"),
        QStringLiteral("key_event"),
        QStringLiteral("synthesized"),
        QStringLiteral("has_primary_focus"),
        QStringLiteral("focus_widget"),
        QStringLiteral("editable_focused"),
        QStringLiteral("route_current"),
        QStringLiteral("ctrl"),
        QStringLiteral("alt"),
        QStringLiteral("shift"),
        QStringLiteral("meta"),
        QStringLiteral("result"),
        QStringLiteral("stream_playing"),
        QStringLiteral("stream_adapter_identity"),
        QStringLiteral("target_ms"),
        QStringLiteral("error_type"),
        QStringLiteral("next_lifecycle"),
    };
    return keys;
}

PlayerControlDiagnostics::PlayerControlDiagnostics(Clock &clock,
                                                   std::function<json::Object()> baseContext)
    : m_clock(clock)
    , m_baseContext(std::move(baseContext))
{}

void PlayerControlDiagnostics::bindUser(std::optional<QString> userId)
{
    if (userId == m_userId)
        return;
    m_userId = std::move(userId);
    ++m_generation;
    m_events.clear();
}

void PlayerControlDiagnostics::prune(const QDateTime &now)
{
    while (!m_events.empty()) {
        const auto *at = m_events.front().if_contains("at");
        const QDateTime time =
            at && at->is_string()
                ? QDateTime::fromString(json::toQString(at->get_string()), Qt::ISODateWithMs)
                : QDateTime();
        if (time.isValid() && time.msecsTo(now) <= maxAgeSeconds * 1000)
            break;
        m_events.pop_front();
    }
}

void PlayerControlDiagnostics::record(quint64 generation, const QString &event,
                                      const json::Object &data)
{
    if (!m_userId || generation != m_generation)
        return;
    const QDateTime now = m_clock.now().toUTC();
    prune(now);
    json::Object entry;
    entry["at"] = json::fromQString(isoUtc(now));
    entry["event"] = json::fromQString(event);
    for (const auto &member : data) {
        const QString key = json::toQString(member.key());
        if (knownKeys().contains(key) && isPlainValue(member.value()))
            entry[member.key()] = member.value();
    }
    m_events.push_back(std::move(entry));
    while (qsizetype(m_events.size()) > maxEvents)
        m_events.pop_front();
}

std::optional<PlayerControlDiagnosticReport> PlayerControlDiagnostics::snapshot()
{
    const QDateTime now = m_clock.now().toUTC();
    prune(now);
    if (!m_userId || m_events.empty())
        return std::nullopt;
    json::Object state;
    json::Array events;
    for (const json::Object &entry : m_events) {
        const auto *transcript = entry.if_contains("transcript_id");
        if (transcript && !state.empty()) {
            const auto *known = state.if_contains("transcript_id");
            if (!known || *known != *transcript)
                state.clear();
        }
        for (qsizetype index = 0; index < stateKeyCount; ++index) {
            const auto key = json::fromQString(knownKeys().at(index));
            if (const auto *value = entry.if_contains(key))
                state[key] = *value;
        }
        events.push_back(entry);
    }
    const json::Object base = m_baseContext ? m_baseContext() : json::Object{};
    json::Object report;
    report["schema_version"] = 1;
    report["captured_at"] = json::fromQString(isoUtc(now));
    report["app_version"] = base.contains("app_version") ? base.at("app_version") : json::Value();
    report["platform"] = base.contains("platform") ? base.at("platform") : json::Value();
    report["state"] = std::move(state);
    report["events"] = std::move(events);
    return PlayerControlDiagnosticReport{*m_userId, m_generation,
                                         QString::fromUtf8(indentedJsonText(report))};
}

bool PlayerControlDiagnostics::isCurrent(const PlayerControlDiagnosticReport &report) const
{
    return m_userId == report.userId && report.generation == m_generation;
}

std::optional<QString>
PlayerControlDiagnostics::exportReport(const PlayerControlDiagnosticReport &report) const
{
    if (!isCurrent(report))
        return std::nullopt;
    return report.json;
}

void PlayerControlDiagnostics::setReportSending(ReportingAllowed allowed, ReportSender send)
{
    m_reportingAllowed = std::move(allowed);
    m_sendReport = std::move(send);
}

QCoro::Task<std::optional<QString>>
PlayerControlDiagnostics::submit(PlayerControlDiagnosticReport report)
{
    if (!isCurrent(report) || !m_sendReport || !m_reportingAllowed || !m_reportingAllowed())
        co_return std::nullopt;
    PlayerControlReportMessage message;
    message.message = QStringLiteral("player_control_diagnostic_report");
    message.userId = report.userId;
    message.tags.insert(QStringLiteral("diagnostic_type"), QStringLiteral("player_control"));
    const json::Value decoded = json::parse(report.json.toUtf8());
    message.contexts["player_control_diagnostic"] =
        decoded.is_object() ? decoded.get_object() : json::Object{};
    Clock &clock = m_clock;
    const std::optional<QString> eventId = co_await withTimeLimit(
        clock, std::chrono::duration_cast<std::chrono::milliseconds>(submitTimeLimit),
        m_sendReport(std::move(message)));
    if (!eventId)
        throw TimeoutError(QStringLiteral("player_control_diagnostic_report"),
                           std::chrono::duration_cast<std::chrono::milliseconds>(submitTimeLimit));
    if (eventId->isEmpty() || *eventId == QLatin1String(emptyEventId))
        co_return std::nullopt;
    co_return eventId;
}

} // namespace velmo
