#include "features/player/cubit/learning_config_cubit.h"

#include "features/player/cubit/learning_config_core.h"
#include "shared/storage/preferences_store.h"

#include <QTimer>

#include <exception>
#include <utility>

namespace velmo {

Q_LOGGING_CATEGORY(lcLearningLoopDebug, "velmo.learning.loop", QtWarningMsg)

namespace {

LearningConfigStorageGetter storageOf(const LearningConfigEnvironment &environment)
{
    if (environment.storage)
        return environment.storage;
    return learningConfigStorageOver(*environment.preferences);
}

bool sameSegment(const std::optional<TranscriptSegment> &a,
                 const std::optional<TranscriptSegment> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->id == b->id && a->beginTime == b->beginTime && a->endTime == b->endTime;
}

QCoro::Task<void> reportFailures(QCoro::Task<void> task, LifetimeToken alive,
                                 LearningConfigCubit *holder, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (alive)
            holder->_reportAsyncError(what, std::current_exception());
    }
}

} // namespace

LearningConfigCore::LearningConfigCore(LearningConfigCubit &holder,
                                       LearningConfigEnvironment environment)
    : holder(holder)
    , env(std::move(environment))
    , clock(*env.clock)
    , preferencesStore(storageOf(env))
    , loopDefaultsStore(storageOf(env))
    , displayOverrideStore(storageOf(env))
    , maskSettingsStore(storageOf(env), *env.transcripts)
    , sentencePlayRecorder(*env.playSentences, *env.clock)
    , lastPositionSaver([preferences = env.preferences] { return VideoStorage(*preferences); },
                        *env.clock)
    , monotonicStopwatch(*env.clock)
    , bootstrap(*this)
    , display(*this)
    , subtitleMask(*this)
    , playLoop(*this)
    , loopCommands(*this)
    , practiceResume(*this)
{
    monotonicStopwatch.restart();
    UserSettingsSource *user = env.user;
    fullscreenPositionStore = std::make_unique<FullscreenSubtitlePositionStore>(
        [user]() -> std::optional<QString> {
            const UserSettingsState current = user->userState();
            if (!current.signedIn || !current.user)
                return std::nullopt;
            return current.user->id;
        },
        storageOf(env), *env.transcripts);
    LearningConfigCore *core = this;
    singleSentenceCountdown = std::make_unique<SingleSentenceCountdownTimer>(
        clock, SingleSentenceCountdownTimer::Callbacks{
                   [core] { return core->isClosed(); },
                   [core] { return core->state().singleSentenceLoopIntervalRemainingSeconds; },
                   [core](std::optional<double> remaining) {
                       if (core->isClosed())
                           return;
                       core->holder._emitDirect(core->state().copyWith(
                           {.singleSentenceLoopIntervalRemainingSeconds = remaining}));
                   },
                   [core] {
                       if (core->playLoop._isAppInBackground()) {
                           core->runDetached(core->loopIntervalKeepAlive->start(),
                                             QStringLiteral("loop interval keep-alive start"));
                       }
                   },
                   [core] {
                       core->runDetached(core->loopIntervalKeepAlive->stop(),
                                         QStringLiteral("loop interval keep-alive stop"));
                   }});
    loopIntervalKeepAlive =
        std::make_unique<LoopIntervalAudioKeepAlive>(env.keepAlivePlayerFactory);
}

LearningConfigCore::~LearningConfigCore() = default;

LearningDefaultsSync &LearningConfigCore::defaultsSync()
{
    if (!defaultsSyncInstance) {
        LearningConfigCore *core = this;
        defaultsSyncInstance = std::make_unique<LearningDefaultsSync>(
            [core] {
                return learningDefaultsPayload(
                    LearningConfigBootstrapRuntime::_storedLoopDefaultsFromSnapshotRuntime(
                        core->loopDefaults),
                    core->state());
            },
            [core] { return core->localConfigReady; },
            [core](LearningDefaults defaults) {
                return core->bootstrap._applyServerLearningDefaults(std::move(defaults));
            },
            *env.user, clock);
    }
    return *defaultsSyncInstance;
}

LearningConfigFontService &LearningConfigCore::fontService()
{
    if (!fontServiceInstance) {
        fontServiceInstance = std::make_unique<LearningConfigFontService>(
            preferencesStore, env.fontCatalog, env.loadFontCatalog, *env.runtimeFonts);
    }
    return *fontServiceInstance;
}

PlayLoopSession &LearningConfigCore::playLoopSession()
{
    if (!playLoopSessionInstance) {
        LearningConfigCore *core = this;
        playLoopSessionInstance = std::make_unique<PlayLoopSession>(
            PlayLoopStreamSubscriptions::throttledPositions(clock),
            [core](MediaDuration position) { core->playLoop._onRawPositionRuntime(position); });
    }
    return *playLoopSessionInstance;
}

TranscriptLoopSnapshotStore &LearningConfigCore::loopSnapshotStore()
{
    if (!loopSnapshotStoreInstance) {
        loopSnapshotStoreInstance = std::make_unique<TranscriptLoopSnapshotStore>(
            []() -> std::optional<TranscriptLoopSnapshot> { return std::nullopt; }, storageOf(env),
            *env.transcripts, clock);
    }
    return *loopSnapshotStoreInstance;
}

void LearningConfigCore::runDetached(QCoro::Task<void> task, const QString &what)
{
    reportFailures(std::move(task), lifetime.token(), &holder, what);
}

LearningConfigCubit::LearningConfigCubit(LearningConfigEnvironment environment, QObject *parent)
    : Cubit<LearningConfigState>(LearningConfigState{}, parent)
    , m_core(std::make_unique<LearningConfigCore>(*this, std::move(environment)))
{
    // The load runs in the background: the holder is returned first.
    LearningConfigCore *core = m_core.get();
    const LifetimeToken alive = core->lifetime.token();
    QTimer::singleShot(0, this, [core, alive] {
        if (alive)
            core->runDetached(core->bootstrap._initRuntime(), QStringLiteral("start-up load"));
    });
}

LearningConfigCubit::~LearningConfigCubit()
{
    if (!isClosed())
        close();
}

void LearningConfigCubit::close()
{
    if (isClosed())
        return;
    LearningConfigCore &c = *m_core;
    c.runDetached(c.practiceResume.endPracticeResume(), QStringLiteral("practice resume end"));
    c.subtitleMask.leaveSubtitleMaskEntry();
    c.runDetached(c.loopCommands._flushSentencePlays(), QStringLiteral("sentence plays flush"));
    if (c.loopSnapshotStoreInstance) {
        c.runDetached(c.loopSnapshotStoreInstance->flushPendingSave(),
                      QStringLiteral("loop snapshot flush"));
    }
    if (c.defaultsSyncInstance)
        c.defaultsSyncInstance->dispose();
    c.followingAccount = false;
    c.streamsClosed = true;
    c.playLoop._stopPlayLoopListenerRuntime();
    c.runDetached(c.loopIntervalKeepAlive->dispose(),
                  QStringLiteral("loop interval keep-alive dispose"));
    CubitBase::close();
}

bool LearningConfigCubit::isLocalConfigReady() const
{
    return m_core->localConfigReady;
}

QCoro::Task<void> LearningConfigCubit::waitForLocalConfigReady()
{
    if (m_core->localConfigReadyCompleted)
        co_return;
    co_await m_core->localConfigReadyEvent.wait();
}

bool LearningConfigCubit::isFollowingAccount() const
{
    return m_core->followingAccount;
}

void LearningConfigCubit::startPlayLoop(TPlayerAdapter *adapter,
                                        PlayLoopSession::ReadSentences readSentences,
                                        PlayLoopSession::Callback resume,
                                        PlayLoopSession::Callback pause, PlayLoopSession::Seek seek,
                                        PlayLoopSession::CompleteSegment completeSegment,
                                        std::optional<QString> transcriptId)
{
    m_core->playLoop._startPlayLoopListenerRuntime(
        adapter, std::move(readSentences), std::move(resume), std::move(pause), std::move(seek),
        std::move(completeSegment), std::move(transcriptId));
}

void LearningConfigCubit::stopPlayLoop()
{
    m_core->playLoop._stopPlayLoopListenerRuntime();
}

void LearningConfigCubit::setCurrentSentenceIndex(int index)
{
    m_core->loopCommands._setCurrentSentenceIndexRuntime(index);
}

void LearningConfigCubit::jumpToSentence(int index, std::optional<bool> autoScroll)
{
    m_core->loopCommands._jumpToSentenceRuntime(index, autoScroll);
}

void LearningConfigCubit::setSingleSentenceIndex(int index)
{
    m_core->loopCommands._setSingleSentenceIndexRuntime(index);
}

void LearningConfigCubit::syncSingleSentenceLoopPlaybackProgress(int playedCount, int sentenceIndex)
{
    m_core->loopCommands._syncSingleSentenceLoopPlaybackProgressRuntime(playedCount, sentenceIndex);
}

QCoro::Task<void> LearningConfigCubit::recordSentencePlay(qint64 sentenceId, QString transcriptId)
{
    co_await m_core->loopCommands.recordSentencePlay(sentenceId, std::move(transcriptId));
}

void LearningConfigCubit::startManualSeeking(std::optional<RuntimeDuration> position,
                                             std::optional<int> targetSentenceIndex,
                                             PlaybackRuntimeCommandReason reason,
                                             std::optional<QString> sourceEventId)
{
    m_core->playLoop._dispatchPlaybackRuntimeEvent(PlaybackRuntimeManualSeekStarted{
        position, targetSentenceIndex, reason, std::move(sourceEventId)});
}

void LearningConfigCubit::endManualSeeking()
{
    m_core->loopCommands.endManualSeeking();
}

void LearningConfigCubit::cancelManualSeeking()
{
    m_core->loopCommands.cancelManualSeeking();
}

const PlaybackRuntimeState &LearningConfigCubit::playbackRuntimeState() const
{
    return m_core->playbackRuntimeState;
}

const LoopDefaultsSnapshot &LearningConfigCubit::loopDefaults() const
{
    return m_core->loopDefaults;
}

qint64 LearningConfigCubit::monotonicNowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               m_core->monotonicStopwatch.elapsed())
        .count();
}

bool LearningConfigCubit::isSingleSentenceCountdownActive() const
{
    return m_core->playLoop.isSingleSentenceCountdownActive();
}

void LearningConfigCubit::holdSingleSentenceCountdownForBackground()
{
    m_core->playLoop.holdSingleSentenceCountdownForBackground();
}

void LearningConfigCubit::resyncSingleSentenceCountdown()
{
    m_core->playLoop.resyncSingleSentenceCountdown();
}

void LearningConfigCubit::cancelPendingLoopResume()
{
    ++m_core->loopResumeGeneration;
    m_core->playLoop._cancelPendingSingleSentenceLoopRuntime();
}

void LearningConfigCubit::scheduleSingleSentenceLoopReplayCommands(
    const QList<PlaybackRuntimeCommand> &commands,
    std::shared_ptr<const PlaybackCommandExecutor> executor)
{
    m_core->playLoop._scheduleSingleSentenceLoopReplayCommandsRuntime(commands,
                                                                      std::move(executor));
}

void LearningConfigCubit::setStopAtMediaEnd(bool value)
{
    m_core->playLoop._setStopAtMediaEndRuntime(value);
}

bool LearningConfigCubit::stopAtMediaEnd() const
{
    return m_core->stopAtMediaEnd;
}

void LearningConfigCubit::setSentenceListIsWide(bool wide)
{
    m_core->sentenceListIsWide = wide;
}

void LearningConfigCubit::dispatchPlaybackAdapterFact(const PlaybackAdapterFact &fact)
{
    m_core->playLoop._dispatchPlaybackAdapterFact(fact);
}

void LearningConfigCubit::dispatchPlaybackRuntimeEvent(const PlaybackRuntimeEvent &event)
{
    m_core->playLoop._dispatchPlaybackRuntimeEvent(event);
}

void LearningConfigCubit::_emitRuntimeState(LearningConfigState next)
{
    LearningConfigCore &c = *m_core;
    const LearningConfigState &current = state();
    const bool segmentChanged = !sameSegment(current.currentSegment, next.currentSegment);
    if (segmentChanged || current.isPracticeTabActive != next.isPracticeTabActive ||
        current.isSegmentMode != next.isSegmentMode) {
        c.display._resetWatchPlayback();
    }
    const std::optional<int> previousIndex = current.currentSentenceIndex;
    if (!emitState(std::move(next)))
        return;
    if (state().currentSentenceIndex != previousIndex) {
        c.practiceResume._capturePracticeResumePosition(
            c.playLoopSession().adapterPosition().value_or(RuntimeDuration{0}));
    }
    if (segmentChanged && state().currentSegment && state().isPracticeTabActive)
        c.display._applyWatchDisplayDefaults();
}

void LearningConfigCubit::_reportAsyncError(const QString &what, std::exception_ptr error)
{
    QString message = what;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        message += QStringLiteral(": ") + QString::fromUtf8(failure.what());
    } catch (...) {
        message += QStringLiteral(": unknown failure");
    }
    addError(message);
}

std::optional<int> LearningConfigCubit::resolveSentenceIndexForPosition(MediaDuration position)
{
    return m_core->loopCommands._resolveSentenceIndexForPositionRuntime(position, std::nullopt);
}

} // namespace velmo
