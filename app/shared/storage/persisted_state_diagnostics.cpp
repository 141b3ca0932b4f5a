#include "shared/storage/persisted_state_diagnostics.h"

#include "core/logging/log.h"
#include "core/scope/root_binding.h"
#include "shared/storage/box_files.h"
#include "shared/storage/storage_log.h"

#include <QDir>
#include <QFileInfo>

#include "core/utils/record_hash.h"
#include <chrono>
#include <utility>

namespace velmo {

namespace {

// Groups of stored keys, tested in this order.
const std::pair<const char *, const char *> kGroups[] = {
    {"UserWordsCubit", "word_book"},           {"home_snapshot", "home"},
    {"discovery_home", "discovery"},           {"AppConfigCubit", "app_config"},
    {"BackgroundUploadCubit", "upload_queue"}, {"AudioPlayerCubit", "audio_player"},
};
const char kOtherGroup[] = "other";

QCoro::Task<void> logToDeveloperLog(PersistedStateMetrics metrics)
{
    const StructuredLogRecord record = PersistedStateDiagnostics::startupRecord(metrics);
    QString line = record.message;
    for (auto it = metrics.cbegin(); it != metrics.cend(); ++it)
        line += QLatin1Char(' ') + it.key() + QLatin1Char('=') + QString::number(it.value());
    qCInfo(lcPersistedState).noquote() << line;
    co_return;
}

} // namespace

PersistedStateDiagnostics::PersistedStateDiagnostics(Reporter reporter, const Clock &clock)
    : m_reporter(std::move(reporter))
    , m_clock(clock)
{}

PersistedStateDiagnostics &PersistedStateDiagnostics::instance()
{
    return RootBinding<PersistedStateDiagnostics>::get("PersistedStateDiagnostics::instance()");
}

PersistedStateDiagnostics::Reporter PersistedStateDiagnostics::developerLogReporter()
{
    return &logToDeveloperLog;
}

QString PersistedStateDiagnostics::groupOf(const QString &key)
{
    for (const auto &[prefix, group] : kGroups) {
        const QLatin1String text(prefix);
        if (key.startsWith(text) &&
            (key.size() == text.size() || key.at(text.size()) == QLatin1Char('.')))
            return QLatin1String(group);
    }
    return QLatin1String(kOtherGroup);
}

const QStringList &PersistedStateDiagnostics::metricKeys()
{
    static const QStringList keys = [] {
        QStringList list = {QStringLiteral("file_bytes"), QStringLiteral("entry_count"),
                            QStringLiteral("read_ms")};
        QStringList groups;
        for (const auto &[prefix, group] : kGroups)
            groups.append(QLatin1String(group));
        groups.append(QLatin1String(kOtherGroup));
        for (const QString &group : std::as_const(groups))
            list << group + QStringLiteral("_bytes") << group + QStringLiteral("_entries");
        return list;
    }();
    return keys;
}

StructuredLogRecord PersistedStateDiagnostics::startupRecord(const PersistedStateMetrics &metrics)
{
    StructuredLogRecord record;
    record.level = StructuredLogRecord::Level::Info;
    record.message = QStringLiteral("hydrated_cache_startup");
    for (auto it = metrics.cbegin(); it != metrics.cend(); ++it)
        record.attributes.insert(it.key(), it.value());
    return record;
}

std::unique_ptr<PersistedStateStore> PersistedStateDiagnostics::build(const QString &storageFolder)
{
    PersistedStateMetrics metrics;
    if (!storageFolder.isEmpty()) {
        const QFileInfo file(QDir(storageFolder)
                                 .filePath(QLatin1String(kPersistedStateBoxName) +
                                           QLatin1String(kBoxDataExtension)));
        if (!file.exists() && !file.isSymLink())
            metrics.insert(QStringLiteral("file_bytes"), 0);
        else if (file.isFile())
            metrics.insert(QStringLiteral("file_bytes"), file.size());
    }

    const auto started = m_clock.monotonic();
    std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(storageFolder);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.monotonic() - started);
    metrics.insert(QStringLiteral("read_ms"), std::max<qint64>(0, elapsed.count()));

    try {
        metrics.insert(QStringLiteral("entry_count"), store->entryCount());
        for (const QString &key : store->keys()) {
            const QString group = groupOf(key);
            metrics[group + QStringLiteral("_entries")] += 1;
            const qsizetype length = store->storedLength(key);
            if (length >= 0)
                metrics[group + QStringLiteral("_bytes")] += length;
        }
    } catch (...) {
        // What was counted so far is reported.
    }
    m_pending = std::move(metrics);
    return store;
}

QCoro::Task<void> PersistedStateDiagnostics::flush(bool enabled)
{
    if (!enabled || !m_pending)
        co_return;
    PersistedStateMetrics metrics = std::move(*m_pending);
    m_pending.reset();
    if (!m_reporter)
        co_return;
    try {
        co_await m_reporter(std::move(metrics));
    } catch (...) {
        // A failing report is dropped.
    }
}

std::optional<StructuredLogRecord> sanitizePersistedStateLog(StructuredLogRecord record,
                                                             bool enabled)
{
    if (!enabled)
        return std::nullopt;
    const QStringList &allowed = PersistedStateDiagnostics::metricKeys();
    QMap<QString, LogAttributeValue> kept;
    for (auto it = record.attributes.cbegin(); it != record.attributes.cend(); ++it) {
        const qint64 *number = std::get_if<qint64>(&it.value());
        if (number && *number >= 0 && allowed.contains(it.key()))
            kept.insert(it.key(), *number);
    }
    record.attributes = std::move(kept);
    return record;
}

VELMO_RECORD_HASH(StructuredLogRecord)

} // namespace velmo
