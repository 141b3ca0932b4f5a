#pragma once

// The adapter over the mpv media engine: local files and direct media addresses, with a native
// video output that screens draw over. One adapter opens one media; a new media gets a new
// adapter. Everything it records for diagnosis (its phase, the decoder properties, the video
// metadata watch) goes to the crash reporter as breadcrumbs and messages, and
// diagnosticSnapshot() gives it on demand.
//
//     MediaKitAdapter adapter({clock, crashReporter, proxyLookup, mediaFileTypes});
//     configureHttpHeaders(adapter, headers);
//     co_await prepareVideoOutput(adapter, true);   // for video
//     co_await configureVolume(adapter, volume);
//     co_await adapter.init(url);                   // throws when the media cannot be opened
//     ...
//     adapter.dispose();
//
// Only http, https and file addresses and plain paths are opened: the engine would also open
// its own kinds of address (playlists of other sources, raw descriptors, downloaders), and the
// addresses here come from servers and scraped pages. init throws UnsupportedMediaSourceError
// for anything else before the engine sees it.

#include "core/async/lifetime_guard.h"
#include "core/player/adapter/media_kit_diagnostics.h"
#include "core/player/adapter/t_player_adapter.h"
#include "core/player/engine/mpv_player.h"
#include "core/player/engine/mpv_video_output.h"
#include "core/time/clock.h"
#include "shared/models/config/media_file_type_config.h"
#include "shared/services/crash_reporting/crash_reporter.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <qcoro/qcorotask.h>

namespace velmo {

// A source whose kind of address the adapter does not open.
class UnsupportedMediaSourceError : public std::invalid_argument
{
public:
    explicit UnsupportedMediaSourceError(const QString &scheme)
        : std::invalid_argument(
              QString(QStringLiteral("MEDIA_SOURCE_NOT_ALLOWED: the address kind \"") + scheme +
                      QStringLiteral("\" is not opened"))
                  .toStdString())
    {}
};

// What the adapter uses of the application, handed in by its owner.
struct MediaKitEnvironment
{
    Clock &clock;
    CrashReporter &crashReporter;
    // The proxy for a source on a YouTube host (YoutubeProxyHttpClientFactory::
    // getMediaPlaybackProxyUrl); none or no function: no proxy.
    std::function<std::optional<QString>(const QString &)> mediaPlaybackProxyUrl;
    // Tells video sources by extension.
    MediaFileTypeConfig mediaFileTypes;
    // Gives the address the engine opens for a source on a YouTube host (the loopback media
    // proxy's); a changed address is opened without the playback proxy. No function: the source.
    std::function<QCoro::Task<QString>(QString)> playbackUrlPreparer = {};
};

struct MediaKitAdapterOptions
{
    // Whether opening starts playback.
    bool autoplay = true;
    // The engine to use; the adapter owns and disposes it. None: a new one with playerOptions.
    std::unique_ptr<MpvPlayer> player;
    MpvPlayerOptions playerOptions;
    VideoOutputConfiguration videoControllerConfiguration;
    std::chrono::milliseconds videoMetadataTimeout = VideoMetadataWatch::kTimeout;
};

class MediaKitAdapter final : public TPlayerAdapter,
                              public TPlayerVolumeController,
                              public TPlayerHttpHeadersConfigurer,
                              public TPlayerVideoOutputPreparer,
                              public TPlayerNativeDiagnostics
{
public:
    // Throws MpvError when no engine can be started.
    explicit MediaKitAdapter(MediaKitEnvironment environment, MediaKitAdapterOptions options = {});
    ~MediaKitAdapter() override;

    // The address the engine opens: a Windows path with a character beyond ASCII becomes a file
    // URL (a network path keeps its host); everything else is returned unchanged.
    static QString normalizeMediaUrl(const QString &source);
    // Whether the address names a video by its extension.
    bool shouldPrepareVideoOutputForUrl(const QString &url) const;
    // The engine volume for a fraction: clamped to 0..1, times 120, at most 200.
    static double mpvVolumeForNormalized(double volume);
    // Whether init opens the source: http, https, file and plain paths.
    static bool isAllowedMediaSource(const QString &source);

    QCoro::Task<void> init(QString source) override;
    QWidget *build(QWidget *parent = nullptr) override;
    void configureInitialPosition(MediaDuration position) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> playOrPause() override;
    QCoro::Task<void> seek(MediaDuration position) override;
    QCoro::Task<void> setRate(double rate) override;
    void dispose() override;
    bool isDisposed() const override { return m_disposed; }

    TPlayerStream stream() const override;
    TPlayerState state() const override;
    std::optional<QString> currentError() const override;
    const ValueNotifier<MediaDuration> &positionListenable() const override
    {
        return m_positionListenable;
    }
    const ValueNotifier<MediaDuration> &durationListenable() const override
    {
        return m_durationListenable;
    }
    const ValueNotifier<bool> &isReadyListenable() const override { return m_isReadyListenable; }

    QCoro::Task<void> setVolume(double volume) override;
    void setHttpHeaders(std::optional<StringMap> headers) override;
    QCoro::Task<void> prepareNativeVideoOutput(bool waitUntilReady) override;
    QCoro::Task<void> pauseVideoOutput() override;
    QCoro::Task<void> resumeVideoOutput() override;
    json::Object diagnosticSnapshot() const override;

    // For tests and diagnostics.
    int instanceId() const { return m_instanceId; }
    const QString &phase() const { return m_phase; }
    bool playbackWanted() const { return m_playbackWanted; }
    double requestedVolume() const { return m_requestedVolume; }
    const std::optional<QString> &mediaUrl() const { return m_mediaUrl; }
    MpvPlayer *player() const { return m_player.get(); }
    MpvVideoOutput *videoOutput() const { return m_videoController.get(); }
    const VideoMetadataWatch &videoMetadataWatch() const { return *m_videoMetadataWatch; }
    const StringMap &decoderProperties() const { return m_decoderProperties; }

private:
    void subscribeToEngine();
    void onEngineError(const QString &text);
    void onEngineDuration(MediaDuration duration);
    void onEngineCompleted(bool completed);
    void onThrottledPosition(MediaDuration position);
    void recordNativePhase(const QString &phase);
    QCoro::Task<void> refreshDecoderProperties();
    void startDecoderRefresh();
    void observeAudioOutputOnPlaybackProgress(MediaDuration position);
    void startVideoMetadataProbe();
    QCoro::Task<void> applyAudioOutputFix();
    QCoro::Task<void> applyVolume();
    QCoro::Task<void> configureProxy(QString source);
    // Runs an engine command unless disposed; engine failures after disposal are dropped.
    QCoro::Task<void> engineCommand(std::function<QCoro::Task<void>()> command);
    bool commandAllowed() const { return !m_disposed && !m_teardownRequested; }
    bool ensureVideoController();

    MediaKitEnvironment m_environment;
    const int m_instanceId;
    Stopwatch m_stopwatch;
    const bool m_autoplay;
    bool m_playbackWanted;
    VideoOutputConfiguration m_videoConfiguration;
    std::unique_ptr<MpvPlayer> m_player;
    std::unique_ptr<MpvVideoOutput> m_videoController;

    bool m_disposed = false;
    bool m_mediaOpened = false;
    bool m_videoOutputRequested = false;
    std::optional<StringMap> m_httpHeaders;
    std::optional<MediaDuration> m_initialPosition;
    std::optional<QString> m_mediaUrl;
    double m_requestedVolume = 1.0;
    bool m_audioOutputFixApplied = false;
    bool m_videoOutputPaused = false;
    std::optional<MediaDuration> m_resumePosition;
    // Source replacement is not offered by this adapter yet; commands never wait.
    bool m_sourceReplacing = false;
    bool m_teardownRequested = false;

    ReplayValue<bool> m_isReady{false};
    ReplayValue<bool> m_isCompleted{false};
    ReplayValue<bool> m_playing{false};
    ReplayValue<MediaDuration> m_duration{MediaDuration(0)};
    ReplayValue<std::optional<QString>> m_error{std::nullopt};
    ValueNotifier<MediaDuration> m_positionListenable{MediaDuration(0)};
    ValueNotifier<MediaDuration> m_durationListenable{MediaDuration(0)};
    ValueNotifier<bool> m_isReadyListenable{false};
    Subscription m_positionSubscription;
    std::vector<Subscription> m_engineSubscriptions;

    QString m_phase = QStringLiteral("created");
    StringMap m_decoderProperties;
    std::optional<std::chrono::nanoseconds> m_decoderObservedAt;
    bool m_observeAudioOutput = false;
    std::optional<MediaDuration> m_firstProgressPosition;
    std::unique_ptr<VideoMetadataWatch> m_videoMetadataWatch;

    LifetimeGuard m_lifetime{"The media engine adapter"};
};

} // namespace velmo
