#pragma once

// Measures the persisted-state store while opening it at start-up and reports the measurements
// once per run, after the user's consent, as the structured log record "hydrated_cache_startup".
// `sanitizePersistedStateLog` is the crash-reporting log filter that lets only these
// measurements leave the device.

#include "core/time/clock.h"
#include "shared/storage/persisted_state_store.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace velmo {

// Metric name -> a non-negative integer; a name is present only when it was measured.
using PersistedStateMetrics = QMap<QString, qint64>;

// A structured log record of the crash-reporting client. The qint64 alternative is an attribute
// of type "integer".
using LogAttributeValue = std::variant<qint64, double, bool, QString>;

struct StructuredLogRecord
{
    enum class Level { Debug, Info, Warning, Error };
    Level level = Level::Info;
    QString message;
    QMap<QString, LogAttributeValue> attributes;

    bool operator==(const StructuredLogRecord &) const = default;
};

size_t qHash(const StructuredLogRecord &record, size_t seed = 0) noexcept;

class PersistedStateDiagnostics
{
public:
    using Reporter = std::function<QCoro::Task<void>(PersistedStateMetrics)>;

    PersistedStateDiagnostics(Reporter reporter, const Clock &clock);

    // The application's instance, the application root's; throws RootNotReadyError (after a
    // critical log line) while no root exists.
    static PersistedStateDiagnostics &instance();
    // The reporter the application starts with: the record goes to the developer log only, until
    // the crash-reporting client installs its own with setReporter.
    static Reporter developerLogReporter();
    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    // Opens the persisted-state store in `storageFolder` (empty: a store without a folder) and
    // records the pending metrics. A failure to open is thrown.
    std::unique_ptr<PersistedStateStore> build(const QString &storageFolder);
    // When `enabled` and metrics are pending, hands them to the reporter once and forgets them.
    // Errors of the reporter are ignored.
    QCoro::Task<void> flush(bool enabled);

    const std::optional<PersistedStateMetrics> &pendingMetrics() const { return m_pending; }

    // The group of a stored key: the first listed prefix equal to the key or followed in it by
    // ".", else "other".
    static QString groupOf(const QString &key);
    // The 17 metric names that may leave the device.
    static const QStringList &metricKeys();
    // The record that reports `metrics`.
    static StructuredLogRecord startupRecord(const PersistedStateMetrics &metrics);

private:
    Reporter m_reporter;
    const Clock &m_clock;
    std::optional<PersistedStateMetrics> m_pending;
};

// The crash-reporting client's log filter: nothing unless `enabled`; otherwise the record with
// only the attributes named in metricKeys() whose values are integers of at least 0.
std::optional<StructuredLogRecord> sanitizePersistedStateLog(StructuredLogRecord record,
                                                             bool enabled);

} // namespace velmo
