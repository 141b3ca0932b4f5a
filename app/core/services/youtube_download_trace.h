#pragma once

// The trace of one YouTube download (the transcription audio or an offline video): every stage
// (config, manifest, ranking, download, merge) timed and written to the developer log as JSON
// under "YoutubeDownloadDiagnostics", the last failure classified, and a summary with the stage
// list mirrored into the transcript diagnostics attempt of the download.

#include "core/api_client/cancel_token.h"
#include "core/async/lifetime_guard.h"
#include "core/json/json.h"
#include "core/services/connectivity_monitor.h"
#include "core/time/clock.h"
#include "shared/models/config/youtube_download_policy.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

// The diagnostics attempt of one download, as the trace uses it.
class YoutubeDownloadAttempt
{
public:
    virtual ~YoutubeDownloadAttempt() = default;
    virtual void downloadSnapshot(const json::Object &summary, const json::Array &steps) = 0;
    virtual void finish(const QString &status, const std::optional<QString> &errorCode) = 0;
};

// Where download attempts are opened: the transcript diagnostics.
class YoutubeDownloadDiagnostics
{
public:
    virtual ~YoutubeDownloadDiagnostics() = default;
    // None when nobody is signed in.
    virtual std::unique_ptr<YoutubeDownloadAttempt>
    beginYoutubeDownload(const QString &flow, const QString &operationId,
                         const QString &videoId) = 0;
    // The text cleaned of personal data.
    virtual QString sanitize(const QString &text) const = 0;
};

// The 11-character id of a video out of an id or a watch, short, embed, shorts or live address;
// none when there is none.
std::optional<QString> parseYoutubeVideoId(const QString &idOrUrl);

class YoutubeDownloadTrace
{
public:
    static constexpr int kMaxStageRecords = 64;

    struct Environment
    {
        Clock *clock = nullptr;
        YoutubeDownloadDiagnostics *diagnostics = nullptr;
        // None: no network type.
        ConnectivityMonitor *connectivity = nullptr;
    };

    struct StageOptions
    {
        std::optional<QString> client;
        std::optional<QString> streamKind;
        std::optional<int> streamTag;
    };

    // `flow` is "import_audio" or "offline_video".
    YoutubeDownloadTrace(Environment environment, CancelToken cancelToken, QString flow,
                         QStringList languageHints, const QString &videoId,
                         std::optional<int> height = std::nullopt);
    ~YoutubeDownloadTrace();
    YoutubeDownloadTrace(const YoutubeDownloadTrace &) = delete;
    YoutubeDownloadTrace &operator=(const YoutubeDownloadTrace &) = delete;

    // Runs one stage and records it; an action's error is recorded and passes on unchanged. A
    // result for which `isEmpty` answers true makes the stage "empty".
    template<typename T>
    QCoro::Task<T> run(QString stage, std::function<QCoro::Task<T>()> action,
                       StageOptions options = {}, std::function<bool(const T &)> isEmpty = {})
    {
        StageRun started = beginStage(stage, options.client);
        std::exception_ptr failure;
        std::optional<T> result;
        try {
            result.emplace(co_await action());
        } catch (...) {
            failure = std::current_exception();
        }
        bool empty = false;
        if (!failure && isEmpty)
            empty = isEmpty(*result);
        endStage(started, options, failure, empty);
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*result);
    }

    void selectClient(const QString &name, bool manifestCached = false);
    void selectStreams(std::optional<int> audioTag, const QString &streamKind,
                       std::optional<int> videoTag = std::nullopt);
    void policy(const YoutubeDownloadPolicy &policy, const QString &source);
    void recordFailure(std::exception_ptr error, std::optional<QString> client = std::nullopt,
                       std::optional<QString> stage = std::nullopt);
    void recordFailureSummary(std::exception_ptr error);
    // Ends the trace once; later calls do nothing.
    void finish(QString outcome, std::optional<qint64> bytes = std::nullopt,
                std::exception_ptr error = nullptr);

    bool isCancellation(std::exception_ptr error) const;
    static QString errorKind(std::exception_ptr error);
    static QString networkType(const QList<ConnectionKind> &kinds);
    // The SHA-256 (lower-case hex) of the compact JSON of the policy's four keys.
    static QString policyId(const YoutubeDownloadPolicy &policy);

    const json::Object &baseProperties() const { return m_base; }
    const json::Array &stageRecords() const { return m_stages; }
    bool isFinished() const { return m_finished; }

private:
    struct StageRun
    {
        QString stage;
        int sequence = 0;
        std::optional<QString> client;
        std::chrono::nanoseconds startedAt{};
    };
    struct LastFailure
    {
        std::optional<QString> stage;
        std::optional<QString> errorKind;
        json::Object details;
        std::optional<QString> client;
        std::optional<int> streamTag;
    };

    StageRun beginStage(const QString &stage, const std::optional<QString> &client);
    void endStage(const StageRun &run, const StageOptions &options, std::exception_ptr failure,
                  bool empty);
    bool alreadyRecorded(const std::exception_ptr &error) const;
    void capture(const QString &event, const json::Object &fields);
    QCoro::Task<void> recordNetworkType();

    Environment m_environment;
    CancelToken m_cancelToken;
    std::unique_ptr<YoutubeDownloadAttempt> m_attempt;
    json::Object m_base;
    json::Array m_stages;
    QList<std::exception_ptr> m_recordedErrors;
    std::chrono::nanoseconds m_startedAt{};
    QList<std::pair<QString, qint64>> m_stageTotals;
    QStringList m_clients;
    QStringList m_downloadClients;
    int m_sequence = 0;
    int m_downloadAttempts = 0;
    int m_failedDownloadAttempts = 0;
    bool m_finished = false;
    LastFailure m_lastFailure;
    LifetimeGuard m_lifetime;
};

} // namespace velmo

namespace velmo {

class PersistedTranscriptDiagnostics;

// The transcript diagnostics as the trace's attempt source.
class TranscriptYoutubeDownloadDiagnostics final : public YoutubeDownloadDiagnostics
{
public:
    explicit TranscriptYoutubeDownloadDiagnostics(PersistedTranscriptDiagnostics &diagnostics)
        : m_diagnostics(diagnostics)
    {}
    std::unique_ptr<YoutubeDownloadAttempt> beginYoutubeDownload(const QString &flow,
                                                                 const QString &operationId,
                                                                 const QString &videoId) override;
    QString sanitize(const QString &text) const override;

private:
    PersistedTranscriptDiagnostics &m_diagnostics;
};

} // namespace velmo
