#include "core/player/adapter/media_kit_adapter.h"

#include "core/player/player_log.h"
#include "shared/models/config/media_type.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <exception>

namespace velmo {

namespace {

std::atomic<int> g_createdAdapters{0};

const QRegularExpression &schemePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.\\-]*://"));
    return pattern;
}

const QRegularExpression &drivePathPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z]:[\\\\/]"));
    return pattern;
}

bool hasNonAscii(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 127; });
}

// The file URL of a Windows path: "C:\a b\ü.mp4" gives "file:///C:/a%20b/%C3%BC.mp4", and
// "\\server\share\ü.mp4" gives "file://server/share/%C3%BC.mp4". None when it has no host or
// segment to give.
std::optional<QString> windowsFileUrl(const QString &path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString host;
    QString rest;
    if (slashed.startsWith(QLatin1String("//"))) {
        const qsizetype end = slashed.indexOf(QLatin1Char('/'), 2);
        host = slashed.mid(2, end < 0 ? -1 : end - 2);
        if (host.isEmpty())
            return std::nullopt;
        rest = end < 0 ? QString() : slashed.mid(end);
    } else {
        rest = QLatin1Char('/') + slashed;
    }
    QString encoded;
    const QStringList segments = rest.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            encoded += QLatin1Char('/');
        const QString &segment = segments[i];
        // The drive's colon stays readable.
        encoded += (i == 1 && host.isEmpty())
                       ? QString::fromLatin1(QUrl::toPercentEncoding(segment, ":"))
                       : QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return QStringLiteral("file://") + host + encoded;
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::int64_t wholeMilliseconds(MediaDuration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

} // namespace

MediaKitAdapter::MediaKitAdapter(MediaKitEnvironment environment, MediaKitAdapterOptions options)
    : m_environment(std::move(environment))
    , m_instanceId(++g_createdAdapters)
    , m_stopwatch(m_environment.clock)
    , m_autoplay(options.autoplay)
    , m_playbackWanted(options.autoplay)
    , m_videoConfiguration(options.videoControllerConfiguration)
    , m_player(options.player ? std::move(options.player)
                              : std::make_unique<MpvPlayer>(options.playerOptions))
{
    m_stopwatch.restart();
    VideoMetadataWatch::Context context;
    context.videoOutputPaused = [this] { return m_videoOutputPaused; };
    context.mediaUrl = [this] { return m_mediaUrl; };
    context.hardwareAcceleration = m_videoConfiguration.enableHardwareAcceleration;
    context.onReady = [this] { startDecoderRefresh(); };
    m_videoMetadataWatch = std::make_unique<VideoMetadataWatch>(
        m_environment.clock, m_environment.crashReporter, *m_player, std::move(context),
        options.videoMetadataTimeout);
}

MediaKitAdapter::~MediaKitAdapter()
{
    dispose();
}

QString MediaKitAdapter::normalizeMediaUrl(const QString &source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        return source;
    if (schemePattern().match(trimmed).hasMatch())
        return source;
    const bool windowsPath =
        drivePathPattern().match(trimmed).hasMatch() || trimmed.startsWith(QLatin1String("\\\\"));
    if (windowsPath && hasNonAscii(trimmed))
        return windowsFileUrl(trimmed).value_or(source);
    return source;
}

bool MediaKitAdapter::isAllowedMediaSource(const QString &source)
{
    static const QRegularExpression anyScheme(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.\\-]*):"));
    const QString trimmed = source.trimmed();
    // The engine reads standard input for "-".
    if (trimmed == QLatin1String("-"))
        return false;
    if (drivePathPattern().match(trimmed).hasMatch())
        return true;
    const QRegularExpressionMatch scheme = anyScheme.match(trimmed);
    if (!scheme.hasMatch())
        return true;
    const QString name = scheme.captured(1).toLower();
    return name == QLatin1String("http") || name == QLatin1String("https") ||
           name == QLatin1String("file");
}

bool MediaKitAdapter::shouldPrepareVideoOutputForUrl(const QString &url) const
{
    return detectMediaType(url, m_environment.mediaFileTypes) == MediaType::video;
}

double MediaKitAdapter::mpvVolumeForNormalized(double volume)
{
    return std::clamp(std::clamp(volume, 0.0, 1.0) * 100.0 * 1.2, 0.0, 200.0);
}

void MediaKitAdapter::subscribeToEngine()
{
    m_engineSubscriptions.push_back(
        m_player->errors().listen([this](const QString &text) { onEngineError(text); }));
    m_engineSubscriptions.push_back(m_player->durationStream().listen(
        [this](const MpvDuration &duration) { onEngineDuration(duration); }));
    m_engineSubscriptions.push_back(m_player->completedStream().listen(
        [this](const bool &completed) { onEngineCompleted(completed); }));
    m_engineSubscriptions.push_back(m_player->playingStream().listen([this](const bool &playing) {
        if (m_disposed || m_playing.isClosed() || m_sourceReplacing)
            return;
        m_playing.add(playing);
    }));
    m_positionSubscription =
        m_player->positionStream()
            .throttle(m_environment.clock, std::chrono::milliseconds(200))
            .listen([this](const MpvDuration &position) { onThrottledPosition(position); });
}

void MediaKitAdapter::onEngineError(const QString &text)
{
    media_kit_log::warning(QStringLiteral("Media engine error: ") + text);
    if (m_disposed || m_error.isClosed())
        return;
    recordNativePhase(QStringLiteral("error"));
    startDecoderRefresh();
    const QString normalized =
        text.contains(QLatin1String("Failed to open"))
            ? QStringLiteral("MEDIA_PLAYER_ERROR:[FAILED_TO_OPEN]")
            : QStringLiteral("MEDIA_PLAYER_ERROR:[") + text + QLatin1Char(']');
    if (!m_sourceReplacing)
        m_error.add(normalized);
}

void MediaKitAdapter::onEngineDuration(MediaDuration duration)
{
    if (m_disposed || m_isReady.isClosed() || m_sourceReplacing)
        return;
    if (m_isReady.value() || duration < std::chrono::milliseconds(1))
        return;
    m_duration.add(duration);
    m_isReady.add(true);
    m_durationListenable.setValue(duration);
    m_isReadyListenable.setValue(true);
}

void MediaKitAdapter::onEngineCompleted(bool completed)
{
    if (m_disposed || m_isCompleted.isClosed() || m_sourceReplacing)
        return;
    if (completed)
        m_playbackWanted = false;
    if (m_isCompleted.value() != completed)
        m_isCompleted.add(completed);
}

void MediaKitAdapter::onThrottledPosition(MediaDuration position)
{
    if (m_disposed || m_sourceReplacing)
        return;
    m_positionListenable.setValue(position);
    observeAudioOutputOnPlaybackProgress(position);
}

void MediaKitAdapter::observeAudioOutputOnPlaybackProgress(MediaDuration position)
{
    if (!m_observeAudioOutput)
        return;
    if (!m_firstProgressPosition) {
        m_firstProgressPosition = position;
        return;
    }
    if (m_player->playing() && position > *m_firstProgressPosition) {
        m_observeAudioOutput = false;
        startDecoderRefresh();
    }
}

QCoro::Task<void> MediaKitAdapter::init(QString source)
{
    if (m_disposed)
        co_return;
    if (!isAllowedMediaSource(source)) {
        static const QRegularExpression anyScheme(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.\\-]*):"));
        const QString trimmed = source.trimmed();
        const QRegularExpressionMatch scheme = anyScheme.match(trimmed);
        throw UnsupportedMediaSourceError(scheme.hasMatch() ? scheme.captured(1) : trimmed);
    }
    const LifetimeToken alive = m_lifetime.token();
    recordNativePhase(QStringLiteral("initializing"));
    subscribeToEngine();
    m_videoMetadataWatch->reset();
    m_mediaOpened = false;

    QString playable = source;
    if (m_environment.playbackUrlPreparer &&
        YoutubeProxyHttpClientFactory::shouldUseProxyForUrl(source)) {
        playable = co_await m_environment.playbackUrlPreparer(source);
        if (!alive || m_disposed)
            co_return;
    }
    if (playable == source) {
        co_await configureProxy(source);
        if (!alive || m_disposed)
            co_return;
    }
    co_await applyAudioOutputFix();
    if (!alive || m_disposed)
        co_return;
    co_await m_player->setSubtitleTrack(QStringLiteral("no"));
    if (!alive || m_disposed)
        co_return;

    const QString url = normalizeMediaUrl(playable);
    if (shouldPrepareVideoOutputForUrl(normalizeMediaUrl(source))) {
        co_await prepareNativeVideoOutput(true);
        if (!alive || m_disposed)
            co_return;
    }
    m_mediaUrl = url;
    try {
        co_await m_player->open(url, m_httpHeaders, m_initialPosition, m_autoplay);
    } catch (const MpvError &) {
        if (!alive || m_disposed)
            co_return;
        throw;
    }
    if (!alive || m_disposed)
        co_return;
    m_mediaOpened = true;
    m_observeAudioOutput = true;
    m_firstProgressPosition.reset();
    recordNativePhase(QStringLiteral("opened"));
    startDecoderRefresh();

    std::exception_ptr trackFailure;
    try {
        co_await m_player->setVideoTrack(QStringLiteral("auto"));
    } catch (...) {
        trackFailure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (trackFailure && !m_disposed)
        media_kit_log::warning(QStringLiteral("Failed to force video track auto: ") +
                               errorText(trackFailure));
    if (m_disposed)
        co_return;
    if (m_videoController)
        startVideoMetadataProbe();
}

QCoro::Task<void> MediaKitAdapter::configureProxy(QString source)
{
    if (!YoutubeProxyHttpClientFactory::shouldUseProxyForUrl(source) ||
        !m_environment.mediaPlaybackProxyUrl)
        co_return;
    const std::optional<QString> proxy = m_environment.mediaPlaybackProxyUrl(source);
    if (!proxy || proxy->isEmpty() || m_disposed)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    std::exception_ptr failure;
    try {
        co_await m_player->setProperty("http-proxy", *proxy);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || m_disposed)
        co_return;
    if (failure) {
        media_kit_log::warning(
            QStringLiteral("Failed to configure fallback media playback proxy: ") +
            errorText(failure));
        co_return;
    }
    const QUrl parsed(*proxy);
    media_kit_log::info(QStringLiteral("Using fallback media playback proxy: ") + parsed.host() +
                        QLatin1Char(':') + QString::number(parsed.port()));
}

QCoro::Task<void> MediaKitAdapter::applyAudioOutputFix()
{
    if (m_audioOutputFixApplied || m_disposed)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    std::exception_ptr failure;
    try {
        co_await m_player->setProperty("volume-max", QStringLiteral("200"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        if (!m_disposed)
            media_kit_log::warning(QStringLiteral("Failed to apply audio output fix: ") +
                                   errorText(failure));
        co_return;
    }
    m_audioOutputFixApplied = true;
    if (m_disposed)
        co_return;
    try {
        co_await applyVolume();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive && failure && !m_disposed)
        media_kit_log::warning(QStringLiteral("Failed to apply audio output fix: ") +
                               errorText(failure));
}

QCoro::Task<void> MediaKitAdapter::applyVolume()
{
    co_await m_player->setVolume(mpvVolumeForNormalized(m_requestedVolume));
}

QCoro::Task<void> MediaKitAdapter::engineCommand(std::function<QCoro::Task<void>()> command)
{
    if (!commandAllowed())
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    try {
        co_await command();
    } catch (const MpvError &) {
        // A command that met the engine's shutdown completes without effect.
        if (!alive || m_disposed)
            co_return;
        throw;
    }
}

void MediaKitAdapter::configureInitialPosition(MediaDuration position)
{
    m_initialPosition = position;
}

void MediaKitAdapter::setHttpHeaders(std::optional<StringMap> headers)
{
    m_httpHeaders = std::move(headers);
}

QCoro::Task<void> MediaKitAdapter::play()
{
    m_playbackWanted = true;
    return engineCommand([this] { return m_player->play(); });
}

QCoro::Task<void> MediaKitAdapter::pause()
{
    m_playbackWanted = false;
    return engineCommand([this] { return m_player->pause(); });
}

QCoro::Task<void> MediaKitAdapter::playOrPause()
{
    const bool target = !m_player->playing();
    m_playbackWanted = target;
    return engineCommand([this, target] { return target ? m_player->play() : m_player->pause(); });
}

QCoro::Task<void> MediaKitAdapter::seek(MediaDuration position)
{
    return engineCommand([this, position] { return m_player->seek(position); });
}

QCoro::Task<void> MediaKitAdapter::setRate(double rate)
{
    return engineCommand([this, rate] { return m_player->setRate(rate); });
}

QCoro::Task<void> MediaKitAdapter::setVolume(double volume)
{
    if (m_disposed)
        return engineCommand({});
    m_requestedVolume = std::clamp(volume, 0.0, 1.0);
    return engineCommand([this] { return applyVolume(); });
}

bool MediaKitAdapter::ensureVideoController()
{
    if (m_videoController)
        return true;
    if (m_disposed)
        return false;
    try {
        m_videoController = std::make_unique<MpvVideoOutput>(*m_player, m_videoConfiguration);
    } catch (const MpvError &error) {
        media_kit_log::warning(QStringLiteral("Failed to create the video output: ") +
                               QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

QCoro::Task<void> MediaKitAdapter::prepareNativeVideoOutput(bool waitUntilReady)
{
    // The output exists as soon as its render context is bound, so there is nothing more to
    // wait for with waitUntilReady.
    Q_UNUSED(waitUntilReady);
    if (m_disposed)
        co_return;
    m_videoOutputRequested = true;
    ensureVideoController();
}

QWidget *MediaKitAdapter::build(QWidget *parent)
{
    if (!ensureVideoController()) {
        auto *empty = new QWidget(parent);
        empty->setAttribute(Qt::WA_StyledBackground);
        empty->setStyleSheet(QStringLiteral("background: black"));
        return empty;
    }
    startVideoMetadataProbe();
    return m_videoController->createView(parent, true);
}

void MediaKitAdapter::startVideoMetadataProbe()
{
    if (m_disposed || !m_mediaOpened || !m_videoOutputRequested || !m_videoController)
        return;
    m_videoMetadataWatch->start();
}

QCoro::Task<void> MediaKitAdapter::pauseVideoOutput()
{
    if (m_disposed || m_videoOutputPaused || !m_videoController)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    if (!alive || !commandAllowed() || m_videoOutputPaused || !m_videoController)
        co_return;
    std::exception_ptr failure;
    try {
        m_resumePosition =
            m_player->playing() ? std::nullopt : std::optional<MediaDuration>(m_player->position());
        recordNativePhase(QStringLiteral("video_output_pause_requested"));
        co_await m_player->setVideoTrack(QStringLiteral("no"));
        if (!alive)
            co_return;
        m_videoOutputPaused = true;
        recordNativePhase(QStringLiteral("video_output_paused"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive && failure)
        media_kit_log::warning(QStringLiteral("pauseVideoOutput failed: ") + errorText(failure));
}

QCoro::Task<void> MediaKitAdapter::resumeVideoOutput()
{
    if (m_disposed || !m_videoOutputPaused)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    if (!commandAllowed() || !m_videoOutputPaused)
        co_return;
    std::exception_ptr failure;
    try {
        recordNativePhase(QStringLiteral("video_output_resume_requested"));
        const MediaDuration remembered = m_player->position();
        co_await m_player->setVideoTrack(QStringLiteral("auto"));
        if (!alive)
            co_return;
        const std::optional<MediaDuration> restore = std::exchange(m_resumePosition, std::nullopt);
        if (restore && !m_player->playing() && *restore != remembered) {
            co_await m_player->seek(*restore);
            if (!alive)
                co_return;
            media_kit_log::info(
                QStringLiteral("resumeVideoOutput restored pos ") +
                QString::number(wholeMilliseconds(remembered)) + QStringLiteral("ms -> ") +
                QString::number(wholeMilliseconds(*restore)) + QStringLiteral("ms"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure)
        media_kit_log::warning(QStringLiteral("resumeVideoOutput failed: ") + errorText(failure));
    m_videoOutputPaused = false;
    if (!m_disposed) {
        recordNativePhase(QStringLiteral("video_output_resume_finished"));
        startDecoderRefresh();
    }
}

TPlayerStream MediaKitAdapter::stream() const
{
    TPlayerStream result;
    result.isReady = m_isReady.stream();
    result.isCompleted = m_isCompleted.stream();
    result.playing = m_playing.stream();
    result.position = m_player->positionStream();
    result.duration = m_duration.stream();
    result.rate = m_player->rateStream();
    result.error = m_error.stream();
    result.width = m_player->widthStream();
    result.height = m_player->heightStream();
    static const Stream<std::optional<QString>> kNoTitle =
        Stream<std::optional<QString>>::single(std::nullopt);
    result.title = kNoTitle;
    return result;
}

TPlayerState MediaKitAdapter::state() const
{
    TPlayerState state;
    state.playing = m_player->playing();
    state.position = m_player->position();
    state.duration = m_player->duration();
    state.rate = m_player->speed();
    state.width = m_player->width();
    state.height = m_player->height();
    return state;
}

std::optional<QString> MediaKitAdapter::currentError() const
{
    if (m_error.isClosed())
        return std::nullopt;
    return m_error.value();
}

void MediaKitAdapter::dispose()
{
    if (m_disposed)
        return;
    recordNativePhase(QStringLiteral("dispose_requested"));
    m_disposed = true;
    m_positionSubscription.cancel();
    m_videoMetadataWatch->reset();
    m_engineSubscriptions.clear();
    m_isReady.close();
    m_isCompleted.close();
    m_playing.close();
    m_duration.close();
    m_error.close();
    m_positionListenable.dispose();
    m_durationListenable.dispose();
    m_isReadyListenable.dispose();
    // The render context goes before the engine it is bound to.
    if (m_videoController)
        m_videoController->release();
    const LifetimeToken alive = m_lifetime.token();
    m_player->dispose([this, alive] {
        if (alive)
            recordNativePhase(QStringLiteral("engine_disposed"));
    });
}

void MediaKitAdapter::recordNativePhase(const QString &phase)
{
    m_phase = phase;
    CrashBreadcrumb breadcrumb;
    breadcrumb.category = QStringLiteral("player.native");
    breadcrumb.message = phase;
    breadcrumb.data = diagnosticSnapshot();
    m_environment.crashReporter.addBreadcrumb(std::move(breadcrumb));
}

void MediaKitAdapter::startDecoderRefresh()
{
    // Left running: diagnostics never delay a command.
    refreshDecoderProperties();
}

QCoro::Task<void> MediaKitAdapter::refreshDecoderProperties()
{
    static const char *const kProperties[] = {"mpv-version",      "current-ao",    "video-codec",
                                              "audio-codec-name", "hwdec-current", "vid",
                                              "current-vo"};
    if (m_disposed || !m_mediaOpened)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const std::optional<QString> url = m_mediaUrl;
    StringMap properties;
    for (const char *name : kProperties) {
        if (!alive || m_disposed || m_mediaUrl != url)
            co_return;
        QString value;
        try {
            value = co_await m_player->getProperty(name);
        } catch (...) {
            co_return;
        }
        if (!alive)
            co_return;
        if (!value.isEmpty())
            properties.insert(QString::fromLatin1(name), value.left(160));
    }
    if (!alive || m_disposed || m_mediaUrl != url)
        co_return;
    m_decoderProperties = properties;
    m_decoderObservedAt = m_stopwatch.elapsed();
    CrashBreadcrumb breadcrumb;
    breadcrumb.category = QStringLiteral("player.native");
    breadcrumb.message = QStringLiteral("decoder_observed");
    breadcrumb.data = diagnosticSnapshot();
    m_environment.crashReporter.addBreadcrumb(std::move(breadcrumb));
}

json::Object MediaKitAdapter::diagnosticSnapshot() const
{
    json::Object snapshot;
    snapshot["instance_id"] = m_instanceId;
    snapshot["phase"] = json::fromQString(m_phase);
    snapshot["disposed"] = m_disposed;
    snapshot["video_output_paused"] = m_videoOutputPaused;
    snapshot["source_replacing"] = m_sourceReplacing;
    snapshot["selected_video_track"] = json::fromQString(m_player->selectedVideoTrack());
    snapshot["position_ms"] = wholeMilliseconds(m_player->position());
    snapshot["duration_ms"] = wholeMilliseconds(m_player->duration());
    snapshot["playing"] = m_player->playing();
    snapshot["hardware_acceleration_requested"] = m_videoConfiguration.enableHardwareAcceleration;
    json::Array tracks;
    for (const MpvTrack &track : m_player->tracks()) {
        if (track.type != QLatin1String("video"))
            continue;
        if (tracks.size() >= 4)
            break;
        json::Object entry;
        entry["codec"] = json::fromQString(track.codec);
        entry["width"] = track.width ? json::Value(*track.width) : json::Value(nullptr);
        entry["height"] = track.height ? json::Value(*track.height) : json::Value(nullptr);
        tracks.emplace_back(std::move(entry));
    }
    snapshot["video_tracks"] = std::move(tracks);
    json::Object decoder;
    for (const auto &[name, value] : m_decoderProperties)
        decoder[json::fromQString(name)] = json::fromQString(value);
    snapshot["decoder_properties"] = std::move(decoder);
    if (m_decoderObservedAt) {
        snapshot["decoder_observation_age_ms"] =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_stopwatch.elapsed() -
                                                                  *m_decoderObservedAt)
                .count();
    }
    return snapshot;
}

} // namespace velmo
