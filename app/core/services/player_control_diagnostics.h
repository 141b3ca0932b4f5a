#pragma once

// The player-control diagnostics: a short log of the player's control events (play and pause
// requests, seeks, loop resumes, lifecycle changes, keys) for the bound account, kept at most
// 160 entries and 180 seconds, and turned into a report the user can copy or send. Only known keys
// with plain values are kept, so nothing personal enters the log. Start-up binds it to the stored
// account and every sign-in and sign-out rebinds it.

#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/utils/string_map.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

struct PlayerControlDiagnosticReport
{
    QString userId;
    quint64 generation = 0;
    // The report as JSON text indented by two spaces.
    QString json;

    bool operator==(const PlayerControlDiagnosticReport &) const = default;
};
size_t qHash(const PlayerControlDiagnosticReport &record, size_t seed = 0) noexcept;

// What a submitted report hands to the crash-reporting service: one message sent with its own
// scope (nothing of the client's trail, tags or contexts), naming the user, with its tags and
// named contexts.
struct PlayerControlReportMessage
{
    QString message;
    QString userId;
    StringMap tags;
    json::Object contexts;
};

class PlayerControlDiagnostics
{
public:
    static constexpr qsizetype maxEvents = 160;
    static constexpr qint64 maxAgeSeconds = 180;
    // How long `submit` waits for the crash service's answer.
    static constexpr std::chrono::seconds submitTimeLimit{15};
    // The event id the crash service answers for an event it did not take.
    static constexpr char emptyEventId[] = "00000000000000000000000000000000";

    // Whether the user allows crash reports and the crash service is enabled.
    using ReportingAllowed = std::function<bool()>;
    // Sends the message; answers the service's event id, or fails.
    using ReportSender = std::function<QCoro::Task<QString>(PlayerControlReportMessage)>;

    // `baseContext` gives "app_version" and "platform" for reports.
    PlayerControlDiagnostics(Clock &clock, std::function<json::Object()> baseContext);

    // Where `submit` sends; without it nothing is ever sent.
    void setReportSending(ReportingAllowed allowed, ReportSender send);

    // Another account (or none) than the bound one becomes the bound one, raises the generation
    // and empties the log; the bound one changes nothing.
    void bindUser(std::optional<QString> userId);

    // Adds one entry while an account is bound and `generation` is the present one. Keys outside
    // the known set and values other than null, numbers, booleans and texts are dropped.
    void record(quint64 generation, const QString &event, const json::Object &data);

    // The report of the log, or none without a bound account or without entries.
    std::optional<PlayerControlDiagnosticReport> snapshot();
    bool isCurrent(const PlayerControlDiagnosticReport &report) const;
    // The report's text while it belongs to the bound account and generation.
    std::optional<QString> exportReport(const PlayerControlDiagnosticReport &report) const;
    // Sends the report as the message "player_control_diagnostic_report" while it is current and
    // crash reports are allowed; answers the service's event id, or none when nothing was sent or
    // the service answered the empty id. Fails when the service fails or gives no answer within
    // 15 seconds.
    QCoro::Task<std::optional<QString>> submit(PlayerControlDiagnosticReport report);

    const std::optional<QString> &boundUserId() const { return m_userId; }
    quint64 generation() const { return m_generation; }
    const std::deque<json::Object> &events() const { return m_events; }

    // The keys an entry may carry besides "at" and "event"; the first 13 describe the state.
    static const QStringList &knownKeys();
    static constexpr qsizetype stateKeyCount = 13;

private:
    void prune(const QDateTime &now);

    Clock &m_clock;
    std::function<json::Object()> m_baseContext;
    ReportingAllowed m_reportingAllowed;
    ReportSender m_sendReport;
    std::deque<json::Object> m_events;
    std::optional<QString> m_userId;
    quint64 m_generation = 0;
};

// JSON text with members indented by two spaces per level.
QByteArray indentedJsonText(const json::Value &value);

} // namespace velmo
