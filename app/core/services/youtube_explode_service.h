#pragma once

// The one service of the run that turns a YouTube video id into media streams. Every stream
// operation asks our YouTube client for the manifest with exactly one client profile per request
// and walks an ordered list of profiles (tryClients) until one yields what the caller needs,
// inside a limit per profile and an overall budget on the clock. A loop that fails is reported
// as one analytics event. On top: the player's playback address (cached 300 s, at most 8
// entries, concurrent callers merged), the video metadata and the proxy probe.

#include "core/api_client/cancel_token.h"
#include "core/api_client/web_http_client.h"
#include "core/async/lifetime_guard.h"
#include "core/async/request_merger.h"
#include "core/services/youtube_client.h"
#include "core/services/youtube_download_errors.h"
#include "core/services/youtube_download_trace.h"
#include "core/time/clock.h"
#include "shared/models/config/youtube_download_policy.h"
#include "shared/services/analytics/posthog_service.h"
#include "shared/storage/youtube_proxy_config_storage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace velmo {

class ConfigRepository;
class YoutubeProxyHttpClientFactory;

// The manifest that satisfied a caller and the profile (configuration name) that delivered it.
struct YoutubeSelectedManifest
{
    YoutubeStreamManifest manifest;
    QString client;
};

// The answer of the proxy probe.
struct YoutubeProxyTestResult
{
    bool success = false;
    std::chrono::milliseconds latency{0};
    // None on success.
    std::optional<QString> error;

    bool operator==(const YoutubeProxyTestResult &) const = default;
};

size_t qHash(const YoutubeProxyTestResult &record, size_t seed = 0) noexcept;

struct YoutubeExplodeEnvironment
{
    Clock *clock = nullptr;
    const YoutubeProxyHttpClientFactory *proxies = nullptr;
    // The server's client lists and download policy; none: no configuration.
    ConfigRepository *config = nullptr;
    // The analytics event of a failed loop; empty: nothing is sent.
    ProductEventCapture capture;
    // The template of every HTTP client (time-outs, host map); its proxy members are replaced.
    WebHttpClientSettings httpSettings;
    YoutubeRequestHosts hosts;
    // Settings: the player interface, YouTube's web root and the probe's address.
    QUrl playerEndpoint =
        QUrl(QStringLiteral("https://www.youtube.com/youtubei/v1/player?prettyPrint=false"));
    QUrl webRoot = QUrl(QStringLiteral("https://www.youtube.com/"));
    QUrl probeUrl = QUrl(QStringLiteral("https://www.youtube.com/generate_204"));
    // What the download traces of this service's downloads are made with.
    YoutubeDownloadTrace::Environment traceEnvironment;
};

struct YoutubeTryClientsOptions
{
    // Itags ignored in every manifest.
    QList<qint64> blockedStreamTags;
    std::optional<CancelToken> cancelToken;
    // A total failure raises YoutubeOfflineVideoDownloadException.
    bool offlineManifest = false;
    std::chrono::milliseconds perClientTimeout{30000};
    YoutubeDownloadTrace *trace = nullptr;
};

namespace youtube_explode_detail {

// Answers whether the manifest held what the caller needs, keeping the result aside.
using ManifestMatch =
    std::function<bool(const YoutubeStreamManifest &, const YoutubeClientProfile &)>;

template<typename T>
using Extraction =
    std::function<std::optional<T>(const YoutubeStreamManifest &, const YoutubeClientProfile &)>;

template<typename T>
ManifestMatch storingMatch(Extraction<T> extract, std::shared_ptr<std::optional<T>> slot)
{
    return [extract = std::move(extract), slot](const YoutubeStreamManifest &manifest,
                                                const YoutubeClientProfile &profile) {
        *slot = extract(manifest, profile);
        return slot->has_value();
    };
}

template<typename T>
struct CancelRace
{
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    std::coroutine_handle<> waiter;
    CancelRegistration registration;

    void settle()
    {
        if (settled)
            return;
        settled = true;
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};

template<typename T>
QCoro::Task<void> runCancelRace(std::shared_ptr<CancelRace<T>> state, QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    if (state->settled)
        co_return;
    state->value = std::move(value);
    state->error = error;
    state->settle();
}

template<typename T>
class CancelRaceAwaiter
{
public:
    explicit CancelRaceAwaiter(std::shared_ptr<CancelRace<T>> state)
        : m_state(std::move(state))
    {}
    bool await_ready() const noexcept { return m_state->settled; }
    void await_suspend(std::coroutine_handle<> handle) { m_state->waiter = handle; }
    T await_resume()
    {
        m_state->registration.reset();
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return std::move(*m_state->value);
    }

private:
    std::shared_ptr<CancelRace<T>> m_state;
};

template<typename T>
void watchCancellation(const std::shared_ptr<CancelRace<T>> &state, const CancelToken &token)
{
    std::weak_ptr<CancelRace<T>> weak = state;
    state->registration = token.onCancel([weak] {
        if (auto held = weak.lock(); held && !held->settled) {
            held->error = std::make_exception_ptr(RequestCancelledError());
            held->settle();
        }
    });
}

} // namespace youtube_explode_detail

class YoutubeExplodeService
{
public:
    using Clients = QStringList;

    static constexpr std::chrono::milliseconds kPlaybackBudget{12000};
    static constexpr std::chrono::milliseconds kPlaybackClientTimeout{4000};
    static constexpr std::chrono::milliseconds kManifestClientTimeout{30000};
    static constexpr std::chrono::milliseconds kManifestBudget{90000};
    static constexpr std::chrono::milliseconds kManifestConnectionTimeout{30000};
    static constexpr std::chrono::seconds kPlaybackUrlLifetime{300};
    static constexpr std::chrono::seconds kPlaybackUrlExpiryMargin{60};
    static constexpr int kPlaybackUrlCacheSize = 8;
    static constexpr std::chrono::milliseconds kProbeTimeout{8000};

    explicit YoutubeExplodeService(YoutubeExplodeEnvironment environment);
    ~YoutubeExplodeService();
    YoutubeExplodeService(const YoutubeExplodeService &) = delete;
    YoutubeExplodeService &operator=(const YoutubeExplodeService &) = delete;

    // Profile lists, as configuration names. The server's lists are asked for at every use.
    QCoro::Task<Clients> getConfiguredClients(bool audio = false);
    QCoro::Task<Clients> getVideoPreferredClients();
    QCoro::Task<Clients> getAudioPreferredClients();
    QCoro::Task<Clients> getOfflineVideoPreferredClients();
    // Known names only, each once, order kept.
    static Clients resolveClients(const QStringList &names);
    // The configuration name of a profile, "unknown" for one not among the nine.
    static QString clientConfigName(const YoutubeClientProfile &profile);
    const YoutubeDownloadTrace::Environment &traceEnvironment() const
    {
        return m_environment.traceEnvironment;
    }

    // The server's download policy when both its lists name a known profile, else one built
    // from the preferred lists (2 download clients, no blocked itags). The trace learns which.
    QCoro::Task<YoutubeDownloadPolicy> getDownloadPolicy(std::optional<CancelToken> cancelToken,
                                                         YoutubeDownloadTrace *trace = nullptr);
    static bool samePolicy(const YoutubeDownloadPolicy &a, const YoutubeDownloadPolicy &b);
    // Throws YoutubeOfflineVideoDownloadCancelled when the test answers true.
    static void throwIfCancelled(const std::function<bool()> &isCancelled);

    // The task's value, or the token's cancellation error as soon as the token is cancelled.
    template<typename T>
    static QCoro::Task<T> withCancellation(QCoro::Task<T> task,
                                           std::optional<CancelToken> cancelToken)
    {
        if (!cancelToken)
            return task;
        auto state = std::make_shared<youtube_explode_detail::CancelRace<T>>();
        youtube_explode_detail::watchCancellation<T>(state, *cancelToken);
        youtube_explode_detail::runCancelRace<T>(state, std::move(task));
        return awaitRace<T>(std::move(state));
    }

    // The client fallback loop: each profile in turn, within min(remaining budget,
    // perClientTimeout), until `extract` answers a result. Throws the token's cancellation
    // error, the offline download error for offline manifests, else the last error.
    template<typename T>
    QCoro::Task<T> tryClients(Clients clients, QString label, QString failureEvent,
                              QString errorMessage, QString operation,
                              std::chrono::milliseconds overallBudget,
                              youtube_explode_detail::Extraction<T> extract, QString videoId,
                              YoutubeTryClientsOptions options = {})
    {
        auto slot = std::make_shared<std::optional<T>>();
        co_await tryClientsMatching(
            std::move(clients), std::move(label), std::move(failureEvent), std::move(errorMessage),
            std::move(operation), overallBudget,
            youtube_explode_detail::storingMatch<T>(std::move(extract), slot), std::move(videoId),
            std::move(options));
        T result = std::move(**slot);
        co_return result;
    }

    // The manifest of the video from one profile, within `limit`, over a client of its own.
    QCoro::Task<YoutubeStreamManifest> loadStreamManifest(QString videoId, QString client,
                                                          std::optional<CancelToken> cancelToken,
                                                          std::chrono::milliseconds limit);

    // The failure report of a loop; never throws.
    QCoro::Task<void> reportExtractFailure(QStringList outcomes, QString event,
                                           std::exception_ptr lastError, QString operation,
                                           QString videoId);

    // The player's address of a stream with picture and sound; `timeout` per profile.
    QCoro::Task<QString>
    getBestMuxedVideoStreamUrl(QString videoId, bool allowHls = false,
                               std::chrono::milliseconds timeout = kPlaybackClientTimeout);
    // Forgets a cached address that turned out unplayable.
    void invalidatePlaybackUrl(const QString &videoId, const QString &url);
    int cachedPlaybackUrlCount() const { return int(m_playbackUrls.size()); }

    // The metadata of a video id or watch address.
    QCoro::Task<YoutubeVideoMetadata> getVideoMetadata(QString videoId);

    // Probes YouTube through the configuration under test; never throws.
    QCoro::Task<YoutubeProxyTestResult> testConnectivity(YoutubeProxyConfig config);

    // Orders streams best first for playback: AVC, then MP4, then at most 720 high, then larger.
    static bool preferMuxedStream(const YoutubeStreamInfo &a, const YoutubeStreamInfo &b);
    // The playback choice of a manifest, none when no muxed stream has an address.
    static std::optional<QString> selectPlaybackStream(const YoutubeStreamManifest &manifest,
                                                       bool allowHls);

private:
    using PlaybackKey = std::pair<QString, bool>;
    struct PlaybackEntry
    {
        PlaybackKey key;
        std::chrono::nanoseconds expiresAt{};
        QString url;
    };

    template<typename T>
    static QCoro::Task<T> awaitRace(std::shared_ptr<youtube_explode_detail::CancelRace<T>> state)
    {
        T value = co_await youtube_explode_detail::CancelRaceAwaiter<T>(state);
        co_return value;
    }

    QCoro::Task<void> tryClientsMatching(Clients clients, QString label, QString failureEvent,
                                         QString errorMessage, QString operation,
                                         std::chrono::milliseconds overallBudget,
                                         youtube_explode_detail::ManifestMatch match,
                                         QString videoId, YoutubeTryClientsOptions options);
    QCoro::Task<bool> attemptClient(QString videoId, QString client,
                                    std::optional<CancelToken> cancelToken,
                                    std::chrono::milliseconds limit, QList<qint64> blocked,
                                    youtube_explode_detail::ManifestMatch match);
    std::function<QCoro::Task<bool>()> boundAttempt(QString videoId, QString client,
                                                    std::optional<CancelToken> cancelToken,
                                                    std::chrono::milliseconds limit,
                                                    QList<qint64> blocked,
                                                    youtube_explode_detail::ManifestMatch match);
    QCoro::Task<QString> resolvePlaybackUrl(QString videoId, bool allowHls,
                                            std::chrono::milliseconds timeout);
    void dropExpiredPlaybackUrls(std::chrono::nanoseconds now);
    void storePlaybackUrl(PlaybackEntry entry, std::chrono::nanoseconds at);
    std::unique_ptr<WebHttpClient> createHttpClient(std::optional<YoutubeProxyConfig> config,
                                                    std::chrono::milliseconds timeout) const;
    std::chrono::nanoseconds now() const;

    YoutubeExplodeEnvironment m_environment;
    std::vector<PlaybackEntry> m_playbackUrls;
    RequestMerger<PlaybackKey, QString> m_pendingPlayback;
    LifetimeGuard m_lifetime{"The YouTube stream service"};
};

} // namespace velmo
