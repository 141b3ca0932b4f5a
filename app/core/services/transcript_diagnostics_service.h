#pragma once

// The privacy-filtered record of every transcription and YouTube download attempt: a JSON
// snapshot per attempt, changed through its DiagnosticAttempt handle, kept in the preferences
// ("transcript_diagnostics_v1"), owned by the signed-in user and sent to the server
// ("/transcript/diagnostics", "/transcript/download-diagnostics") until the server has taken its
// final version. Failed object-storage requests are described by ossErrorDiagnostics instead of
// their text.

#include "core/api_client/cancel_token.h"
#include "core/async/lifetime_guard.h"
#include "core/json/json.h"
#include "core/services/oss_service.h"
#include "core/services/transcript_diagnostics.h"

#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class ApiClient;
class Clock;
class PreferencesStore;
class ScheduledTimer;
class ServerClock;
class PersistedTranscriptDiagnostics;

// The handle on one attempt's snapshot. Every change but file() applies only while the attempt
// is "active"; a change counts (sequence, updatedAt, save and send) only while the snapshot is
// still pending. A heartbeat counts a change every 30 s until finish().
class DiagnosticAttempt
{
public:
    DiagnosticAttempt(PersistedTranscriptDiagnostics &owner, std::shared_ptr<json::Object> snapshot,
                      Clock &clock);
    ~DiagnosticAttempt();

    QString id() const;
    void phase(const QString &name, const std::optional<QString> &detail = std::nullopt);
    void progress(double ratio);
    void mediaInfo(const json::Object &facts);
    void detail(std::exception_ptr error);
    void file(const QString &path);
    void downloadSnapshot(const json::Object &summary, const json::Array &steps);
    void finish(const QString &status, std::exception_ptr error = nullptr,
                const std::optional<QString> &errorCode = std::nullopt);

    const json::Object &snapshot() const { return *m_snapshot; }

private:
    bool isActive() const;
    void changed();

    PersistedTranscriptDiagnostics *m_owner;
    LifetimeToken m_ownerAlive;
    std::shared_ptr<json::Object> m_snapshot;
    std::unique_ptr<ScheduledTimer> m_heartbeat;
};

class PersistedTranscriptDiagnostics final : public TranscriptDiagnostics
{
public:
    static constexpr char kPreferenceKey[] = "transcript_diagnostics_v1";

    struct Environment
    {
        ApiClient *client = nullptr;
        PreferencesStore *preferences = nullptr;
        const ServerClock *serverClock = nullptr;
        Clock *clock = nullptr;
        // The application's version, written into every attempt's metadata.
        QString appVersion;
        OssSettings oss;
    };

    explicit PersistedTranscriptDiagnostics(Environment environment);
    ~PersistedTranscriptDiagnostics() override;

    void bindUser(std::optional<QString> userId) override;
    void retry() override;

    // A new attempt, or none when no user is bound.
    std::unique_ptr<DiagnosticAttempt>
    begin(json::Object metadata, std::optional<QString> attemptId = std::nullopt,
          QString initialPhase = QStringLiteral("check_existing"),
          std::optional<QString> kind = std::nullopt);
    std::unique_ptr<DiagnosticAttempt> beginYoutubeDownload(const QString &downloadKind,
                                                            const QString &attemptId,
                                                            const QString &videoId);

    // The metadata object of a new attempt.
    json::Object metadata(const QString &mediaType, const QString &source,
                          const std::optional<QString> &sourceId, double durationSeconds) const;
    // No NUL; every line with "/", "\" or a credential word replaced by "[redacted]"; the last
    // 2,000 characters.
    static QString sanitize(QString text);

    // The pending snapshots in order (copies), and whether queued work is still running.
    QList<json::Object> pendingSnapshots() const;
    bool isIdle() const { return !m_queueRunning && !m_sending; }
    const std::optional<QString> &owner() const { return m_owner; }

private:
    friend class DiagnosticAttempt;

    struct Pending
    {
        QString id;
        std::shared_ptr<json::Object> snapshot;
    };

    QString now() const;
    void markChanged(const std::shared_ptr<json::Object> &snapshot);
    void recordError(json::Object &snapshot, std::exception_ptr error, bool replace) const;
    void enqueue(std::function<QCoro::Task<>()> operation);
    QCoro::Task<> runQueue();
    QCoro::Task<> restoreAndFlush();
    void restore();
    void prune();
    void save();
    void startSend();
    QCoro::Task<> sendLoop();
    QCoro::Task<> sendOnce();
    void removePending(const QString &id, const std::shared_ptr<json::Object> &snapshot);
    // The answer's data is not read: a successful envelope means delivered.
    static bool acceptAnswer(const json::Value &data);

    Environment m_environment;
    std::optional<QString> m_owner;
    QList<Pending> m_pending;
    QHash<QString, qint64> m_sentSequences;
    std::deque<std::function<QCoro::Task<>()>> m_queue;
    bool m_queueRunning = false;
    bool m_restored = false;
    CancelToken m_sendToken;
    bool m_sending = false;
    bool m_sendAgain = false;
    LifetimeGuard m_lifetime;
};

} // namespace velmo
