#include "features/player/cubit/ruvuziz_uviruv_cubit.h"

#include "core/api_client/api_exceptions.h"
#include "core/async/async_event.h"
#include "core/async/time_limit.h"
#include "core/services/app_process_state.h"
#include "core/time/clock.h"
#include "core/utils/stack_trace.h"
#include "features/player/cubit/ruvuziz_uviruv_content.h"
#include "features/player/services/last_position_saver.h"
#include "features/player/services/media_playback_source_resolver.h"
#include "shared/repository/transcript_repository.h"
#include "shared/repository/transcript_sentences_repository.h"
#include "shared/services/crash_reporting/crash_reporter.h"
#include "shared/services/crash_reporting/crash_thrown.h"
#include "shared/storage/learning_config_storage.h"
#include "shared/storage/small_preference_stores.h"

#include <algorithm>
#include <cstdlib>

#include <qcoro/qcorofuture.h>

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace velmo {

namespace {

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return exceptionText(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void logInitFailure(const QString &text)
{
    qCWarning(lcRuvuzizUviruvCubit).noquote() << QStringLiteral("Player initialization failed: ") +
                                                     text + QStringLiteral("\n") +
                                                     currentStackTrace().join(QLatin1Char('\n'));
}

void logSegmentFailure(qint64 segmentId, const QString &text)
{
    qCWarning(lcRuvuzizUviruvCubit).noquote()
        << QStringLiteral("Failed to complete segment %1: %2").arg(segmentId).arg(text);
}

qint64 wholeMs(MediaDuration duration)
{
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

bool isYoutubeType(RuvuzizUviruvAdapterType type)
{
    return type != RuvuzizUviruvAdapterType::mediaKit;
}

QString adapterTypeName(RuvuzizUviruvAdapterType type)
{
    switch (type) {
    case RuvuzizUviruvAdapterType::youtube:
        return QStringLiteral("youtube");
    case RuvuzizUviruvAdapterType::omniVideoPlayer:
        return QStringLiteral("omniVideoPlayer");
    case RuvuzizUviruvAdapterType::youtubeMediaKit:
        return QStringLiteral("youtubeMediaKit");
    case RuvuzizUviruvAdapterType::mediaKit:
        break;
    }
    return QStringLiteral("mediaKit");
}

QString lifecycleName(AppLifecycleState lifecycle)
{
    switch (lifecycle) {
    case AppLifecycleState::resumed:
        return QStringLiteral("resumed");
    case AppLifecycleState::inactive:
        return QStringLiteral("inactive");
    case AppLifecycleState::hidden:
        return QStringLiteral("hidden");
    case AppLifecycleState::paused:
        return QStringLiteral("paused");
    case AppLifecycleState::detached:
        break;
    }
    return QStringLiteral("detached");
}

// The class name of an adapter without its namespace ("MediaKitAdapter").
QString objectTypeName(const TPlayerAdapter &adapter)
{
    const QString name = QString::fromStdString(boost::core::demangle(typeid(adapter).name()));
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon < 0 ? name : name.mid(colon + 2);
}

// The first positive value of a duration stream; a gave-up wait ends it with zero.
struct DurationWait
{
    std::optional<MediaDuration> value;
    bool givenUp = false;
    AsyncEvent changed;
    Subscription subscription;
};

QCoro::Task<MediaDuration> firstPositive(std::shared_ptr<DurationWait> wait)
{
    while (!wait->value && !wait->givenUp)
        co_await wait->changed.wait();
    co_return wait->value.value_or(MediaDuration::zero());
}

void endWait(DurationWait &wait)
{
    wait.givenUp = true;
    wait.subscription.cancel();
    wait.changed.notifyAll();
}

MediaDuration knownLength(const TPlayerAdapter &adapter)
{
    const MediaDuration known = adapter.state().duration;
    return known > MediaDuration::zero() ? known : adapter.durationListenable().value();
}

// The adapter's length: its state's, else its listenable's, else the first positive length it
// reports within 500 ms (zero when none comes; a failing stream gives the known length again).
QCoro::Task<MediaDuration> adapterLength(Clock &clock, TPlayerAdapter *adapter)
{
    if (!adapter)
        co_return MediaDuration::zero();
    const MediaDuration known = knownLength(*adapter);
    if (known > MediaDuration::zero())
        co_return known;
    auto wait = std::make_shared<DurationWait>();
    std::optional<MediaDuration> reported;
    bool failed = false;
    try {
        wait->subscription =
            adapter->stream().duration.listen([weak = std::weak_ptr(wait)](const MediaDuration &d) {
                const auto held = weak.lock();
                if (!held || held->value || d <= MediaDuration::zero())
                    return;
                held->value = d;
                held->changed.notifyAll();
            });
        reported =
            co_await withTimeLimit(clock, std::chrono::milliseconds(500), firstPositive(wait));
    } catch (...) {
        failed = true;
    }
    endWait(*wait);
    if (failed)
        co_return knownLength(*adapter);
    co_return reported.value_or(MediaDuration::zero());
}

} // namespace

RuvuzizUviruvCubit::RuvuzizUviruvCubit(RuvuzizUviruvEnvironment environment, QObject *parent)
    : Cubit(RuvuzizUviruvInitialState{}, parent)
    , m_env(std::move(environment))
{
    if (m_env.controlDiagnostics)
        m_controlIdentityRevision = m_env.controlDiagnostics->generation();
    if (m_env.preferences) {
        try {
            m_volume = std::clamp(LearningConfigStorage(*m_env.preferences).getVolume(), 0.0, 1.0);
            m_volumeListenable.setValue(m_volume);
        } catch (...) {
        }
    }
    if (m_env.lifecycle) {
        connect(m_env.lifecycle, &AppLifecycleEvents::lifecycleStateChanged, this,
                [this](AppLifecycleState lifecycle) { didChangeAppLifecycleState(lifecycle); });
    }
    // Every published state points the control diagnostic watch at its active adapter.
    connect(this, &CubitBase::stateChanged, this,
            [this] { syncControlDiagnosticAdapter(activeAdapter()); });
}

RuvuzizUviruvCubit::~RuvuzizUviruvCubit()
{
    m_lifetime.release();
    m_controlDiagnosticSubscription.cancel();
    if (m_windowLoader)
        m_windowLoader->reset();
    for (const auto &adapter : m_adapters) {
        if (!m_disposed.contains(adapter.get()))
            adapter->dispose();
    }
}

const RuvuzizUviruvSuccessState *RuvuzizUviruvCubit::success() const
{
    return std::get_if<RuvuzizUviruvSuccessState>(&state());
}

void RuvuzizUviruvCubit::publishSuccess(RuvuzizUviruvSuccessState next)
{
    emitState(std::move(next));
}

bool RuvuzizUviruvCubit::isCurrentPlayerSession(const GenerationToken &token) const
{
    return !isClosed() && token.isCurrent();
}

bool RuvuzizUviruvCubit::sessionOwnsAdapter(const GenerationToken &token,
                                            TPlayerAdapter *adapter) const
{
    const auto *open = success();
    return isCurrentPlayerSession(token) && open && open->adapter == adapter;
}

bool RuvuzizUviruvCubit::sessionOwnsForegroundAdapter(const GenerationToken &token,
                                                      TPlayerAdapter *adapter) const
{
    if (!isCurrentPlayerSession(token) || !adapter)
        return false;
    const auto *open = success();
    return adapter == m_youtubeAdapter || (open && open->adapter == adapter);
}

bool RuvuzizUviruvCubit::backgroundSwitchStillRequested(const GenerationToken &token) const
{
    return isCurrentPlayerSession(token) && m_collapsedBackgroundRequested;
}

TPlayerAdapter *RuvuzizUviruvCubit::activeAdapter() const
{
    if (m_isInBackground)
        return m_backgroundAdapter;
    if (m_youtubeAdapter)
        return m_youtubeAdapter;
    const auto *open = success();
    return open ? open->adapter : nullptr;
}

TPlayerAdapter *RuvuzizUviruvCubit::foregroundAdapter() const
{
    if (m_youtubeAdapter)
        return m_youtubeAdapter;
    const auto *open = success();
    return open ? open->adapter : nullptr;
}

void RuvuzizUviruvCubit::clearPendingInitialRangePosition()
{
    m_pendingInitialRangePosition.reset();
    m_initialRangePositionSubscription.cancel();
}

void RuvuzizUviruvCubit::didChangeAppLifecycleState(AppLifecycleState lifecycle)
{
    recordControlDiagnostic(QStringLiteral("app_lifecycle"),
                            {{"next_lifecycle", json::fromQString(lifecycleName(lifecycle))}});
}

std::optional<qint64> RuvuzizUviruvCubit::localLastPosition(qint64 transcriptId) const
{
    if (!m_env.preferences)
        return std::nullopt;
    return VideoStorage(*m_env.preferences).getLastPosition(QString::number(transcriptId));
}

json::Object RuvuzizUviruvCubit::playerDiagnosticData(json::Object data) const
{
    json::Object map;
    map["is_in_background"] = m_isInBackground;
    map["is_switching"] = m_isSwitching;
    map["background_requested_by_collapse"] = m_collapsedBackgroundRequested;
    map["was_playing_before_background"] = m_wasPlayingBeforeBackground;
    map["state_type"] = json::fromQString(stateTypeName(state()));
    TPlayerAdapter *active = activeAdapter();
    if (const auto *native = dynamic_cast<const TPlayerNativeDiagnostics *>(active))
        map["native_player"] = native->diagnosticSnapshot();
    if (m_diagnosticAdapterType)
        map["adapter_type"] = json::fromQString(adapterTypeName(*m_diagnosticAdapterType));
    if (m_diagnosticMediaType)
        map["media_type"] = json::fromQString(mediaTypeName(*m_diagnosticMediaType));
    if (m_diagnosticSource)
        map["source"] = json::fromQString(*m_diagnosticSource);
    if (m_diagnosticTranscriptId)
        map["transcript_id"] = *m_diagnosticTranscriptId;
    if (m_diagnosticContentSourceId)
        map["content_source_id"] = *m_diagnosticContentSourceId;
    if (m_diagnosticEpisodeId)
        map["episode_id"] = *m_diagnosticEpisodeId;
    if (active)
        map["active_adapter"] = json::fromQString(objectTypeName(*active));
    if (TPlayerAdapter *foreground = foregroundAdapter())
        map["foreground_adapter"] = json::fromQString(objectTypeName(*foreground));
    if (m_backgroundAdapter)
        map["background_adapter"] = json::fromQString(objectTypeName(*m_backgroundAdapter));
    if (active) {
        const TPlayerState playback = active->state();
        map["position_ms"] = wholeMs(playback.position);
        map["duration_ms"] = wholeMs(playback.duration);
        map["rate"] = playback.rate;
        map["playing"] = playback.playing;
    }
    for (const auto &member : data)
        map[member.key()] = member.value();
    return map;
}

void RuvuzizUviruvCubit::recordPlayerDiagnostic(const QString &event, json::Object data,
                                                CrashLevel level)
{
    if (!m_env.crashReporter)
        return;
    json::Object map = playerDiagnosticData(std::move(data));
    CrashBreadcrumb breadcrumb;
    breadcrumb.message = event;
    breadcrumb.category = QStringLiteral("player.lifecycle");
    breadcrumb.level = level;
    breadcrumb.data = map;
    if (m_env.clock)
        breadcrumb.timestamp = DateTime::fromQDateTime(m_env.clock->now().toUTC());
    m_env.crashReporter->addBreadcrumb(std::move(breadcrumb));
    const auto flag = [](bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    };
    m_env.crashReporter->setScopeTag(QStringLiteral("player.last_event"), event);
    m_env.crashReporter->setScopeTag(QStringLiteral("player.is_in_background"),
                                     flag(m_isInBackground));
    m_env.crashReporter->setScopeTag(QStringLiteral("player.is_switching"), flag(m_isSwitching));
    m_env.crashReporter->setScopeContext(QStringLiteral("player_state"), std::move(map));
}

void RuvuzizUviruvCubit::disposeAdapter(TPlayerAdapter *adapter)
{
    if (!adapter || m_disposed.contains(adapter))
        return;
    m_disposed.insert(adapter);
    adapter->dispose();
}

void RuvuzizUviruvCubit::dropInitializing(TPlayerAdapter *adapter)
{
    if (adapter && m_initializingAdapter == adapter) {
        m_initializingAdapter = nullptr;
        disposeAdapter(adapter);
    }
}

QCoro::Task<void> RuvuzizUviruvCubit::initialize(RuvuzizUviruvAdapterType adapterType, QString url,
                                                 std::optional<StringMap> httpHeaders,
                                                 std::optional<MediaType> mediaType,
                                                 std::optional<Transcript> transcript,
                                                 std::optional<ContentSource> contentSource,
                                                 std::optional<ContentEpisode> episode)
{
    const GenerationToken token = m_generation.next();
    const LifetimeToken alive = m_lifetime.token();
    co_await resetSession();
    if (!alive || !isCurrentPlayerSession(token))
        co_return;
    m_sourceUrl = url;
    m_sourceHttpHeaders = httpHeaders;
    m_episode = episode;
    m_diagnosticAdapterType = adapterType;
    m_diagnosticMediaType = mediaType;
    m_diagnosticSource = transcript ? QStringLiteral("transcript")
                         : episode  ? QStringLiteral("content_source")
                                    : QStringLiteral("direct_media");
    m_diagnosticTranscriptId = transcript ? std::optional<qint64>(transcript->id) : std::nullopt;
    m_diagnosticContentSourceId =
        contentSource ? std::optional<qint64>(contentSource->id) : std::nullopt;
    m_diagnosticEpisodeId = episode ? std::optional<qint64>(episode->id) : std::nullopt;
    recordPlayerDiagnostic(QStringLiteral("player_initialize_start"));

    std::optional<MediaDuration> initialPosition;
    if (transcript) {
        if (const auto start = initialRangePosition(*transcript, localLastPosition(transcript->id)))
            initialPosition = *start;
    }
    co_await init(url, adapterType, token, std::move(httpHeaders), initialPosition, mediaType);
    if (!alive || !isCurrentPlayerSession(token) || !success())
        co_return;
    TPlayerAdapter *adapter = success()->adapter;
    m_diagnosticMediaType = success()->mediaType;

    co_await setTranscript(transcript);
    if (!alive || !sessionOwnsAdapter(token, adapter))
        co_return;
    // A YouTube session keeps its adapter as the foreground one; background audio is not
    // prepared on the desktop.
    if (isYoutubeType(adapterType))
        m_youtubeAdapter = adapter;
    if (transcript) {
        co_await setSentences();
        if (!alive || !sessionOwnsForegroundAdapter(token, adapter))
            co_return;
        setSegments();
        setContentBlocks();
    }
    if (sessionOwnsForegroundAdapter(token, adapter))
        recordPlayerDiagnostic(QStringLiteral("player_initialize_done"));
}

QCoro::Task<void> RuvuzizUviruvCubit::init(QString url, RuvuzizUviruvAdapterType adapterType,
                                           GenerationToken token,
                                           std::optional<StringMap> httpHeaders,
                                           std::optional<MediaDuration> initialPosition,
                                           std::optional<MediaType> mediaType)
{
    const LifetimeToken alive = m_lifetime.token();
    emitState(RuvuzizUviruvLoadingState{});
    TPlayerAdapter *adapter = nullptr;
    std::exception_ptr failure;
    MediaType type = MediaType::video;
    if (mediaType)
        type = *mediaType;
    else if (isYoutubeType(adapterType))
        type = MediaType::youtube;
    else if (m_env.detectMediaType)
        type = m_env.detectMediaType(url);
    try {
        if (!m_env.adapterFactory)
            throw BadStateException(QStringLiteral("No adapter for this source"));
        m_adapters.push_back(m_env.adapterFactory(adapterType));
        adapter = m_adapters.back().get();
        m_initializingAdapter = adapter;
        configureHttpHeaders(*adapter, std::move(httpHeaders));
        if (initialPosition) {
            adapter->configureInitialPosition(*initialPosition);
            m_pendingInitialRangePosition = *initialPosition;
            m_initialRangePositionSubscription =
                adapter->stream().position.listen([this, token](const MediaDuration &position) {
                    if (isCurrentPlayerSession(token) && m_pendingInitialRangePosition &&
                        position >= *m_pendingInitialRangePosition)
                        clearPendingInitialRangePosition();
                });
        }
        if (type == MediaType::video) {
            co_await prepareVideoOutput(*adapter, true);
            if (!alive)
                co_return;
            if (!isCurrentPlayerSession(token)) {
                dropInitializing(adapter);
                co_return;
            }
        }
        co_await configureVolume(*adapter, m_volume);
        if (!alive)
            co_return;
        co_await adapter->init(url);
        if (!alive)
            co_return;
        if (!isCurrentPlayerSession(token)) {
            dropInitializing(adapter);
            co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        dropInitializing(adapter);
        if (!isCurrentPlayerSession(token))
            co_return;
        logInitFailure(failureText(failure));
        recordPlayerDiagnostic(
            QStringLiteral("player_initialize_failed"),
            {{"error_type", json::fromQString(crashThrownFrom(failure).typeName)}},
            CrashLevel::warning);
        emitState(RuvuzizUviruvErrorState{QString::fromLatin1(kInitFailed)});
        co_return;
    }
    if (m_initializingAdapter == adapter)
        m_initializingAdapter = nullptr;
    m_initialPositionConfigured = initialPosition.has_value();
    RuvuzizUviruvSuccessState open;
    open.adapter = adapter;
    open.mediaType = type;
    emitState(std::move(open));
}

QCoro::Task<void> RuvuzizUviruvCubit::resetSession()
{
    m_initialPositionConfigured = false;
    m_automaticRestoreCancelled = false;
    m_restoreStarted = false;
    clearPendingInitialRangePosition();
    syncControlDiagnosticAdapter(nullptr);
    QList<TPlayerAdapter *> collected;
    const auto *open = success();
    for (TPlayerAdapter *adapter :
         {open ? open->adapter : nullptr, m_youtubeAdapter, m_backgroundAdapter,
          m_preloadingBackgroundAdapter, m_initializingAdapter}) {
        if (adapter && !collected.contains(adapter))
            collected.append(adapter);
    }
    if (!collected.isEmpty())
        recordPlayerDiagnostic(QStringLiteral("player_reset_session_dispose"),
                               {{"adapter_count", collected.size()}});
    if (m_windowLoader)
        m_windowLoader->reset();
    m_collapsedBackgroundRequested = false;
    m_isInBackground = false;
    m_isSwitching = false;
    m_wasPlayingBeforeBackground = false;
    m_diagnosticAdapterType.reset();
    m_diagnosticMediaType.reset();
    m_diagnosticSource.reset();
    m_diagnosticTranscriptId.reset();
    m_diagnosticContentSourceId.reset();
    m_diagnosticEpisodeId.reset();
    m_youtubeAdapter = nullptr;
    m_backgroundAdapter = nullptr;
    m_preloadingBackgroundAdapter = nullptr;
    m_initializingAdapter = nullptr;
    m_sourceUrl.reset();
    m_sourceHttpHeaders.reset();
    m_episode.reset();
    const LifetimeToken alive = m_lifetime.token();
    for (TPlayerAdapter *adapter : collected) {
        if (m_disposed.contains(adapter))
            continue;
        try {
            co_await adapter->pause();
        } catch (...) {
        }
        if (!alive)
            co_return;
        disposeAdapter(adapter);
    }
}

QCoro::Task<void> RuvuzizUviruvCubit::closeSession()
{
    recordControlDiagnostic(QStringLiteral("player_closed"));
    m_controlDiagnosticSubscription.cancel();
    m_controlDiagnosticAdapter = nullptr;
    if (m_env.lifecycle)
        disconnect(m_env.lifecycle, nullptr, this, nullptr);
    m_generation.invalidate();
    const LifetimeToken alive = m_lifetime.token();
    co_await resetSession();
    if (!alive)
        co_return;
    close();
}

QCoro::Task<void> RuvuzizUviruvCubit::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
    m_volumeListenable.setValue(m_volume);
    m_volumeWritePending = true;
    if (!m_volumeWriteRunning)
        writeVolumes();
    // The active, the foreground and the background adapters, each once.
    QList<TPlayerAdapter *> targets;
    for (TPlayerAdapter *adapter : {activeAdapter(), foregroundAdapter(), m_backgroundAdapter,
                                    m_preloadingBackgroundAdapter}) {
        if (adapter && !targets.contains(adapter))
            targets.append(adapter);
    }
    const LifetimeToken alive = m_lifetime.token();
    const double applied = m_volume;
    for (TPlayerAdapter *adapter : targets) {
        co_await configureVolume(*adapter, applied);
        if (!alive)
            co_return;
    }
}

QCoro::Task<void> RuvuzizUviruvCubit::writeVolumes()
{
    const LifetimeToken alive = m_lifetime.token();
    m_volumeWriteRunning = true;
    while (alive && m_volumeWritePending && m_env.preferences) {
        m_volumeWritePending = false;
        try {
            co_await LearningConfigStorage(*m_env.preferences).saveVolume(m_volume);
        } catch (...) {
        }
    }
    if (alive)
        m_volumeWriteRunning = false;
}

bool RuvuzizUviruvCubit::isCurrentRestore(const GenerationToken &token,
                                          TPlayerAdapter *adapter) const
{
    return isCurrentPlayerSession(token) && !m_automaticRestoreCancelled && success() &&
           activeAdapter() == adapter;
}

QCoro::Task<void> RuvuzizUviruvCubit::autoSeekToLastPosition()
{
    if (m_restoreStarted) {
        if (m_lastPositionRestore.isInFlight(0))
            co_await joinLastPositionRestore();
        co_return;
    }
    m_restoreStarted = true;
    co_await joinLastPositionRestore();
}

QCoro::Task<void> RuvuzizUviruvCubit::cancelAutomaticPositionRestore()
{
    m_automaticRestoreCancelled = true;
    if (m_lastPositionRestore.isInFlight(0))
        co_await joinLastPositionRestore();
}

QCoro::Task<void> RuvuzizUviruvCubit::joinLastPositionRestore()
{
    return m_lastPositionRestore.run(0, [this] { return restoreLastPosition(); });
}

QCoro::Task<void> RuvuzizUviruvCubit::restoreLastPosition()
{
    const auto *open = success();
    if (!open || m_initialPositionConfigured || m_automaticRestoreCancelled || !open->transcript)
        co_return;
    const qint64 seconds = open->lastPosition.value_or(0);
    if (seconds <= 0)
        co_return;
    const GenerationToken token = m_generation.current();
    TPlayerAdapter *adapter = activeAdapter();
    const LifetimeToken alive = m_lifetime.token();
    try {
        co_await sleepFor(*m_env.clock, std::chrono::milliseconds(500));
        if (!alive || !isCurrentRestore(token, adapter))
            co_return;
        const MediaDuration duration = co_await restoreDuration(adapter);
        if (!alive || !isCurrentRestore(token, adapter))
            co_return;
        if (duration > MediaDuration::zero() && isLastPositionAtMediaEnd(duration, seconds)) {
            RuvuzizUviruvSuccessState next = *success();
            next.lastPosition = 0;
            publishSuccess(std::move(next));
            co_return;
        }
        RuvuzizUviruvSuccessState next = *success();
        next.lastPosition = seconds;
        publishSuccess(std::move(next));
        co_await seek(std::chrono::seconds(seconds));
        if (!alive || !isCurrentRestore(token, adapter))
            co_return;
        co_await adapter->play();
    } catch (...) {
    }
}

QCoro::Task<MediaDuration> RuvuzizUviruvCubit::restoreDuration(TPlayerAdapter *adapter)
{
    return adapterLength(*m_env.clock, adapter);
}

QCoro::Task<void> RuvuzizUviruvCubit::seekToDeepLinkStart(MediaDuration position)
{
    const qint64 requestedMs = wholeMs(position);
    clearPendingInitialRangePosition();
    recordPlayerDiagnostic(QStringLiteral("player_deeplink_seek_request"),
                           {{"requested_ms", requestedMs}});
    const LifetimeToken alive = m_lifetime.token();
    if (TPlayerAdapter *adapter = activeAdapter())
        co_await adapter->seek(position);
    if (!alive)
        co_return;
    co_await sleepFor(*m_env.clock, std::chrono::milliseconds(600));
    if (!alive || isClosed())
        co_return;
    TPlayerAdapter *adapter = activeAdapter();
    const MediaDuration landed = adapter ? adapter->state().position : MediaDuration::zero();
    const qint64 driftMs = (landed - position).count() / 1000;
    const bool far = std::abs(driftMs) > 3000;
    recordPlayerDiagnostic(
        QStringLiteral("player_deeplink_seek_settled"),
        {{"requested_ms", requestedMs}, {"landed_ms", wholeMs(landed)}, {"drift_ms", driftMs}},
        far ? CrashLevel::warning : CrashLevel::info);
    if (far && adapter) {
        co_await adapter->seek(position);
        if (!alive)
            co_return;
    }
    if (!isClosed())
        co_await ensureSentencesForPosition(position);
}

// Playback control.

QCoro::Task<void> RuvuzizUviruvCubit::play()
{
    recordControlDiagnostic(QStringLiteral("play_requested"));
    const LifetimeToken alive = m_lifetime.token();
    if (TPlayerAdapter *adapter = activeAdapter())
        co_await adapter->play();
    if (alive)
        recordControlDiagnostic(QStringLiteral("play_returned"));
}

QCoro::Task<void> RuvuzizUviruvCubit::pause()
{
    recordControlDiagnostic(QStringLiteral("pause_requested"));
    if (!isClosed())
        ++m_pauseRequestCount;
    const LifetimeToken alive = m_lifetime.token();
    if (TPlayerAdapter *adapter = activeAdapter())
        co_await adapter->pause();
    if (alive)
        recordControlDiagnostic(QStringLiteral("pause_returned"));
}

QCoro::Task<void> RuvuzizUviruvCubit::playOrPause()
{
    recordControlDiagnostic(QStringLiteral("toggle_requested"));
    const LifetimeToken alive = m_lifetime.token();
    if (TPlayerAdapter *adapter = activeAdapter())
        co_await adapter->playOrPause();
    if (alive)
        recordControlDiagnostic(QStringLiteral("toggle_returned"));
}

QCoro::Task<void> RuvuzizUviruvCubit::seek(MediaDuration position)
{
    clearPendingInitialRangePosition();
    const json::Object target{{"target_ms", wholeMs(position)}};
    recordControlDiagnostic(QStringLiteral("seek_requested"), target);
    const LifetimeToken alive = m_lifetime.token();
    if (TPlayerAdapter *adapter = activeAdapter())
        co_await adapter->seek(position);
    if (!alive)
        co_return;
    recordControlDiagnostic(QStringLiteral("seek_returned"), target);
    co_await ensureSentencesForPosition(position);
}

QCoro::Task<bool> RuvuzizUviruvCubit::runControlAction(PlayerControlBoundary::Action action,
                                                       bool requireReady)
{
    TPlayerAdapter *adapter = activeAdapter();
    if (isClosed() || !adapter)
        co_return false;
    co_return co_await PlayerControlBoundary::runControlAction(*adapter, std::move(action),
                                                               requireReady);
}

bool RuvuzizUviruvCubit::playbackControlsEnabled() const
{
    TPlayerAdapter *adapter = activeAdapter();
    return !isClosed() && adapter && PlayerControlBoundary::controlsEnabled(*adapter);
}

void RuvuzizUviruvCubit::recordControlDiagnostic(const QString &event, const json::Object &data,
                                                 const json::Object &learning)
{
    PlayerControlDiagnostics *log = m_env.controlDiagnostics;
    if (!log || !log->boundUserId() || log->generation() != m_controlIdentityRevision)
        return;
    try {
        json::Object map;
        const auto *open = success();
        map["transcript_id"] =
            open && open->transcript ? json::Value(open->transcript->id) : json::Value();
        TPlayerAdapter *adapter = activeAdapter();
        const std::optional<TPlayerState> playback =
            adapter ? std::optional<TPlayerState>(adapter->state()) : std::nullopt;
        map["adapter"] = adapter ? json::fromQString(objectTypeName(*adapter)) : json::Value();
        map["adapter_identity"] = adapter ? json::Value(quint64(quintptr(adapter))) : json::Value();
        map["playing"] = playback ? json::Value(playback->playing) : json::Value();
        map["position_ms"] = playback ? json::Value(wholeMs(playback->position)) : json::Value();
        map["player_generation"] = m_generation.value();
        map["lifecycle"] = json::fromQString(lifecycleName(AppVisibility::lifecycleState()));
        for (const auto &member : learning)
            map[member.key()] = member.value();
        for (const auto &member : data)
            map[member.key()] = member.value();
        log->record(m_controlIdentityRevision, event, map);
    } catch (...) {
    }
}

// Watches the playing flag of the active adapter for the control diagnostics, one adapter at a
// time and only while the log belongs to the account the session was made for.
void RuvuzizUviruvCubit::syncControlDiagnosticAdapter(TPlayerAdapter *adapter)
{
    PlayerControlDiagnostics *log = m_env.controlDiagnostics;
    if (!log || !log->boundUserId() || log->generation() != m_controlIdentityRevision)
        adapter = nullptr;
    if (adapter == m_controlDiagnosticAdapter)
        return;
    m_controlDiagnosticAdapter = adapter;
    m_controlDiagnosticSubscription.cancel();
    if (!adapter)
        return;
    m_controlDiagnosticSubscription =
        adapter->stream().playing.listen([this, adapter](const bool &playing) {
            if (adapter != m_controlDiagnosticAdapter || adapter != activeAdapter())
                return;
            recordControlDiagnostic(QStringLiteral("adapter_playing"),
                                    {{"stream_playing", playing},
                                     {"stream_adapter_identity", quint64(quintptr(adapter))}});
        });
}

// Transcript content.

QCoro::Task<void> RuvuzizUviruvCubit::setTranscript(std::optional<Transcript> transcript)
{
    const auto *open = success();
    if (!open)
        co_return;
    const GenerationToken token = m_generation.current();
    TPlayerAdapter *adapter = open->adapter;
    const MediaType mediaType = open->mediaType;
    const qint64 resume =
        resumePositionSeconds(transcript ? &*transcript : nullptr,
                              transcript ? localLastPosition(transcript->id) : std::nullopt);
    if (!sessionOwnsAdapter(token, adapter))
        co_return;
    RuvuzizUviruvSuccessState next;
    next.adapter = adapter;
    next.mediaType = mediaType;
    next.transcript = std::move(transcript);
    next.lastPosition = resume;
    publishSuccess(std::move(next));
}

QCoro::Task<void> RuvuzizUviruvCubit::setSentences()
{
    const auto *open = success();
    if (!open || !open->transcript)
        co_return;
    co_await ensureSentencesForPosition(std::chrono::seconds(open->lastPosition.value_or(0)));
}

SentenceWindowLoader &RuvuzizUviruvCubit::windowLoader()
{
    if (!m_windowLoader) {
        m_windowLoader = std::make_unique<SentenceWindowLoader>(
            [this](qint64 id, qint64 startMs, qint64 endMs, CancelToken token) {
                return fetchSentencesWindow(id, startMs, endMs, std::move(token));
            },
            [this](const QList<Sentence> &fetched) { return mergeFetchedSentences(fetched); },
            [this] { return isClosed(); }, *m_env.clock);
    }
    return *m_windowLoader;
}

QCoro::Task<void> RuvuzizUviruvCubit::ensureSentencesForPosition(MediaDuration position)
{
    const auto id = subtitleLearningTranscriptId(state());
    if (!id)
        co_return;
    co_await windowLoader().ensureForPosition(
        std::chrono::duration_cast<std::chrono::microseconds>(position), *id);
}

QCoro::Task<SentenceWindowLoadResult> RuvuzizUviruvCubit::loadSentenceWindowForPosition(
    MediaDuration position, std::function<bool()> isCurrent, std::optional<qint64> sentenceId)
{
    const auto id = subtitleLearningTranscriptId(state());
    if (!id)
        co_return SentenceWindowLoadResult::cancelled;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(position);
    if (success()->sentences && sentencesHoldTarget(*success()->sentences, micros, sentenceId))
        co_return SentenceWindowLoadResult::loaded;
    const GenerationToken token = m_generation.current();
    const LifetimeToken alive = m_lifetime.token();
    const SentenceWindowLoadResult result =
        co_await windowLoader().loadTargetWindow(micros, std::move(isCurrent), *id);
    if (!alive || !isCurrentPlayerSession(token) || subtitleLearningTranscriptId(state()) != id)
        co_return SentenceWindowLoadResult::cancelled;
    co_return result;
}

QCoro::Task<QList<Sentence>> RuvuzizUviruvCubit::fetchSentencesWindow(qint64 transcriptId,
                                                                      qint64 startMs, qint64 endMs,
                                                                      CancelToken cancelToken)
{
    const auto *open = success();
    if (open && open->transcript && open->transcript->subtitle &&
        open->transcript->subtitle->sentences && !open->transcript->subtitle->sentences->isEmpty())
        co_return sentencesInWindow(*open->transcript->subtitle->sentences, startMs, endMs);
    if (!m_env.sentences)
        throw BadStateException(QStringLiteral("No sentence source"));
    co_return co_await m_env.sentences->fetchSentencesWindow(transcriptId, startMs, endMs,
                                                             std::move(cancelToken));
}

std::optional<QList<Sentence>>
RuvuzizUviruvCubit::mergeFetchedSentences(const QList<Sentence> &fetched)
{
    const auto *open = success();
    if (!open || !subtitleLearningTranscriptId(state()))
        return std::nullopt;
    QList<Sentence> merged = mergeSentences(open->sentences.value_or(QList<Sentence>{}), fetched);
    RuvuzizUviruvSuccessState next = *open;
    next.sentences = merged;
    publishSuccess(std::move(next));
    return merged;
}

void RuvuzizUviruvCubit::batchReplaceSentences(const QSet<qint64> &removedIds,
                                               const QList<Sentence> &replacements)
{
    const auto *open = success();
    if (!open)
        return;
    RuvuzizUviruvSuccessState next = *open;
    next.sentences =
        replaceSentences(open->sentences.value_or(QList<Sentence>{}), removedIds, replacements);
    if (next.transcript && next.transcript->subtitle && next.transcript->subtitle->sentences) {
        next.transcript->subtitle->sentences =
            replaceSentences(*next.transcript->subtitle->sentences, removedIds, replacements);
    }
    publishSuccess(std::move(next));
}

void RuvuzizUviruvCubit::updateSentence(const Sentence &sentence)
{
    const auto *open = success();
    if (!open || !open->sentences)
        return;
    RuvuzizUviruvSuccessState next = *open;
    for (Sentence &loaded : *next.sentences) {
        if (loaded.id == sentence.id)
            loaded = sentence;
    }
    publishSuccess(std::move(next));
}

void RuvuzizUviruvCubit::reassignSpeaker(qint64 fromSpeakerId, std::optional<qint64> toSpeakerId)
{
    const auto *open = success();
    if (!open || !open->sentences)
        return;
    RuvuzizUviruvSuccessState next = *open;
    const auto reassign = [&](QList<Sentence> &list) {
        for (Sentence &sentence : list) {
            if (sentence.speakerId == fromSpeakerId)
                sentence.speakerId = toSpeakerId;
        }
    };
    reassign(*next.sentences);
    if (next.transcript && next.transcript->subtitle && next.transcript->subtitle->sentences)
        reassign(*next.transcript->subtitle->sentences);
    publishSuccess(std::move(next));
}

void RuvuzizUviruvCubit::changeVisibility(qint64 sentenceId,
                                          const std::function<void(Sentence &)> &change)
{
    const auto *open = success();
    if (!open || !open->sentences)
        return;
    const auto first = std::find_if(open->sentences->begin(), open->sentences->end(),
                                    [&](const Sentence &s) { return s.sentenceId == sentenceId; });
    if (first == open->sentences->end())
        return;
    Sentence changed = *first;
    change(changed);
    RuvuzizUviruvSuccessState next = *open;
    for (Sentence &sentence : *next.sentences) {
        if (sentence.sentenceId == sentenceId)
            sentence = changed;
    }
    publishSuccess(std::move(next));
}

void RuvuzizUviruvCubit::clickToShowSubtitle(qint64 sentenceId)
{
    changeVisibility(sentenceId, [](Sentence &s) { s.showSubtitle = !s.showSubtitle; });
}

void RuvuzizUviruvCubit::clickToHideSubtitle(qint64 sentenceId)
{
    changeVisibility(sentenceId, [](Sentence &s) { s.showSubtitle = false; });
}

void RuvuzizUviruvCubit::clickToShowTranslate(qint64 sentenceId)
{
    changeVisibility(sentenceId, [](Sentence &s) { s.showTranslate = !s.showTranslate; });
}

void RuvuzizUviruvCubit::clickToHideTranslate(qint64 sentenceId)
{
    changeVisibility(sentenceId, [](Sentence &s) { s.showTranslate = false; });
}

void RuvuzizUviruvCubit::updateSubtitle(const TranscriptSubtitle &subtitle)
{
    const auto *open = success();
    if (!open)
        return;
    RuvuzizUviruvSuccessState next = *open;
    if (next.transcript)
        next.transcript->subtitle = subtitle;
    publishSuccess(std::move(next));
}

QCoro::Task<bool> RuvuzizUviruvCubit::updateTranscriptAndData(Transcript transcript)
{
    const auto *open = success();
    if (!open)
        co_return false;
    const GenerationToken token = m_generation.current();
    TPlayerAdapter *adapter = open->adapter;
    const LifetimeToken alive = m_lifetime.token();
    if (MediaPlaybackSourceResolver::requiresSubtitleAudioSource(transcript)) {
        // Switching the running session to the subtitle's own audio needs a source replacement,
        // which this player does not make: a different address is refused.
        const std::optional<QString> audioUrl =
            MediaPlaybackSourceResolver::subtitleAudioUrlForTranscript(transcript);
        if (!audioUrl || audioUrl->isEmpty() || audioUrl != m_sourceUrl)
            co_return false;
    }
    if (!sessionOwnsAdapter(token, adapter))
        co_return false;
    co_await setTranscript(std::move(transcript));
    if (!alive || !sessionOwnsAdapter(token, adapter))
        co_return false;
    co_await setSentences();
    if (!alive || !sessionOwnsAdapter(token, adapter))
        co_return false;
    setContentBlocks();
    co_return true;
}

std::optional<TranscriptionPreviewSource> RuvuzizUviruvCubit::transcriptionPreviewSource() const
{
    if (!m_sourceUrl || !success())
        return std::nullopt;
    TranscriptionPreviewSource source;
    source.url = *m_sourceUrl;
    source.httpHeaders = m_sourceHttpHeaders;
    source.isYoutube = m_diagnosticAdapterType && isYoutubeType(*m_diagnosticAdapterType);
    return source;
}

QCoro::Task<bool> RuvuzizUviruvCubit::confirmLocalImportExit(
    std::function<QCoro::Task<bool>(LocalImportExitReason)> confirm)
{
    if (m_confirmingLocalImportExit)
        co_return false;
    std::optional<LocalImportExitReason> reason;
    const auto *open = success();
    if (open && open->transcript) {
        if (open->transcript->status == TranscriptStatus::running)
            reason = LocalImportExitReason::transcribing;
    } else if (m_localImportExitReason) {
        reason = m_localImportExitReason();
    } else {
        reason = LocalImportExitReason::unsaved;
    }
    if (!reason)
        co_return true;
    m_confirmingLocalImportExit = true;
    const LifetimeToken alive = m_lifetime.token();
    bool answer = false;
    try {
        answer = co_await confirm(*reason);
    } catch (...) {
        if (alive)
            m_confirmingLocalImportExit = false;
        throw;
    }
    if (alive)
        m_confirmingLocalImportExit = false;
    co_return answer;
}

// Learning segments and content blocks.

QCoro::Task<void> RuvuzizUviruvCubit::setSegments()
{
    const auto id = subtitleLearningTranscriptId(state());
    if (!id || !m_env.transcripts)
        co_return;
    const GenerationToken token = m_generation.current();
    TPlayerAdapter *adapter = success()->adapter;
    const LifetimeToken alive = m_lifetime.token();
    QList<TranscriptSegment> segments = co_await m_env.transcripts->getTranscriptSegments(*id);
    if (!alive || !sessionOwnsAdapter(token, adapter) || !success()->transcript ||
        success()->transcript->id != *id)
        co_return;
    RuvuzizUviruvSuccessState next = *success();
    next.segments = std::move(segments);
    publishSuccess(std::move(next));
}

QCoro::Task<void>
RuvuzizUviruvCubit::createSegments(qint64 splitDuration, std::function<void()> onError,
                                   std::function<void(QList<TranscriptSegment>)> onSuccess)
{
    const auto *open = success();
    if (!open || !open->transcript || !m_env.transcripts)
        co_return;
    co_await createSegmentsWith(
        m_env.transcripts->createTranscriptSegments(open->transcript->id, splitDuration),
        std::move(onError), std::move(onSuccess));
}

QCoro::Task<void>
RuvuzizUviruvCubit::createManualSegments(QList<qint64> endSentenceIds,
                                         std::function<void()> onError,
                                         std::function<void(QList<TranscriptSegment>)> onSuccess)
{
    const auto *open = success();
    if (!open || !open->transcript || !m_env.transcripts)
        co_return;
    co_await createSegmentsWith(m_env.transcripts->createManualTranscriptSegments(
                                    open->transcript->id, std::move(endSentenceIds)),
                                std::move(onError), std::move(onSuccess));
}

// The answer is published only for the session, adapter and transcript it was asked for: a late
// answer for another transcript would otherwise show its segments, and the segment loop would then
// complete them on the server.
QCoro::Task<void>
RuvuzizUviruvCubit::createSegmentsWith(QCoro::Task<QList<TranscriptSegment>> request,
                                       std::function<void()> onError,
                                       std::function<void(QList<TranscriptSegment>)> onSuccess)
{
    const GenerationToken token = m_generation.current();
    TPlayerAdapter *adapter = success()->adapter;
    const qint64 transcriptId = success()->transcript->id;
    const LifetimeToken alive = m_lifetime.token();
    QList<TranscriptSegment> segments;
    bool failed = false;
    try {
        segments = co_await std::move(request);
    } catch (...) {
        failed = true;
    }
    if (!alive)
        co_return;
    const bool sameSession = sessionOwnsAdapter(token, adapter) && success()->transcript &&
                             success()->transcript->id == transcriptId;
    if (failed || segments.isEmpty() || !sameSession) {
        if (onError)
            onError();
        co_return;
    }
    RuvuzizUviruvSuccessState next = *success();
    next.segments = segments;
    publishSuccess(std::move(next));
    if (onSuccess)
        onSuccess(std::move(segments));
}

QCoro::Task<void> RuvuzizUviruvCubit::completeSegment(qint64 segmentId)
{
    if (!m_env.transcripts)
        co_return;
    if (const auto *open = success()) {
        bool pending = false;
        for (const TranscriptSegment &segment : open->segments.value_or(QList<TranscriptSegment>{}))
            pending = pending || (segment.id == segmentId && !segment.learned);
        if (!pending)
            co_return;
    }
    const LifetimeToken alive = m_lifetime.token();
    try {
        co_await m_env.transcripts->completeTranscriptSegment(segmentId);
        if (!alive)
            co_return;
        const auto *open = success();
        if (!open || !open->transcript)
            co_return;
        QList<TranscriptSegment> segments =
            co_await m_env.transcripts->getTranscriptSegments(open->transcript->id);
        if (!alive || isClosed() || !success())
            co_return;
        RuvuzizUviruvSuccessState next = *success();
        next.segments = std::move(segments);
        publishSuccess(std::move(next));
    } catch (...) {
        if (alive)
            logSegmentFailure(segmentId, failureText(std::current_exception()));
    }
}

QCoro::Task<void> RuvuzizUviruvCubit::setContentBlocks(int attempt)
{
    const auto *open = success();
    if (!open || !open->transcript || open->transcript->id == 0 ||
        open->transcript->status == TranscriptStatus::failed || !m_env.transcripts)
        co_return;
    if (m_env.contentBlockDetectionEnabled && !m_env.contentBlockDetectionEnabled()) {
        if (open->contentBlocks) {
            RuvuzizUviruvSuccessState next = *open;
            next.contentBlocks.reset();
            publishSuccess(std::move(next));
        }
        co_return;
    }
    const Transcript transcript = *open->transcript;
    const GenerationToken token = m_generation.current();
    TPlayerAdapter *adapter = open->adapter;
    const LifetimeToken alive = m_lifetime.token();
    const auto response = co_await m_env.transcripts->getTranscriptContentBlocks(transcript.id);
    if (!alive || !sessionOwnsAdapter(token, adapter) || !success()->transcript ||
        success()->transcript->id != transcript.id || !response)
        co_return;
    RuvuzizUviruvSuccessState next = *success();
    next.contentBlocks = response->blocks;
    publishSuccess(std::move(next));
    if (response->status == TranscriptContentBlockGenerationStatus::done)
        co_return;
    const bool canGenerate =
        transcript.status == TranscriptStatus::succeeded && transcript.type &&
        (*transcript.type == QLatin1String("video") || *transcript.type == QLatin1String("audio") ||
         *transcript.type == QLatin1String("youtube")) &&
        !transcript.generationMeta;
    if (!response->status && canGenerate && !m_contentBlockRequestedIds.contains(transcript.id)) {
        m_contentBlockRequestedIds.insert(transcript.id);
        m_env.transcripts->requestTranscriptContentBlocks(transcript.id);
    }
    if (attempt < 8) {
        co_await sleepFor(*m_env.clock, std::chrono::seconds(4));
        if (!alive || isClosed() || !sessionOwnsAdapter(token, adapter))
            co_return;
        setContentBlocks(attempt + 1);
    }
}

std::optional<Transcript> RuvuzizUviruvCubit::openTranscript() const
{
    const RuvuzizUviruvSuccessState *open = success();
    return open ? open->transcript : std::nullopt;
}

std::optional<QList<Sentence>> RuvuzizUviruvCubit::openSentences() const
{
    const RuvuzizUviruvSuccessState *open = success();
    return open ? open->sentences : std::nullopt;
}

std::optional<MediaDuration> RuvuzizUviruvCubit::openEnginePosition() const
{
    const RuvuzizUviruvSuccessState *open = success();
    if (!open || !open->adapter || open->adapter->isDisposed())
        return std::nullopt;
    return open->adapter->state().position;
}

} // namespace velmo
