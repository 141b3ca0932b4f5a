#include "play_progress_reporter.h"

#include "core/utils/record_hash.h"
#include "features/player/services/last_position_saver.h"

#include <utility>

namespace velmo {

std::optional<QString> practiceStepWireValue(std::optional<PracticeProgressStep> step)
{
    if (!step)
        return std::nullopt;
    switch (*step) {
    case PracticeProgressStep::vocabularyReview:
        return QStringLiteral("VOCABULARY_REVIEW");
    case PracticeProgressStep::watchWithoutSubtitle:
        return QStringLiteral("WATCH_WITHOUT_SUBTITLE");
    case PracticeProgressStep::watchWithSubtitle:
        return QStringLiteral("WATCH_WITH_SUBTITLE");
    case PracticeProgressStep::sentencePractice:
        return QStringLiteral("SENTENCE_PRACTICE");
    case PracticeProgressStep::completed:
        return std::nullopt;
    }
    return std::nullopt;
}

bool isHeartbeatPracticeStep(std::optional<PracticeProgressStep> step)
{
    return step == PracticeProgressStep::vocabularyReview ||
           step == PracticeProgressStep::sentencePractice;
}

VELMO_RECORD_HASH(PlayLoopInfo)

PlayLoopInfo playLoopInfoFor(PlayLoopMode mode)
{
    switch (mode) {
    case PlayLoopMode::none:
        return {LoopRange::none, false};
    case PlayLoopMode::singleSentence:
        return {LoopRange::none, true};
    case PlayLoopMode::abLoop:
        return {LoopRange::abLoop, false};
    case PlayLoopMode::segment:
        return {LoopRange::segment, false};
    case PlayLoopMode::full:
        return {LoopRange::full, false};
    }
    return {};
}

PlayProgressReporter::PlayProgressReporter(Clock &clock, const PlayProgressRepository &repository,
                                           Callbacks callbacks)
    : m_clock(clock)
    , m_repository(repository)
    , m_callbacks(std::move(callbacks))
{}

PlayProgressReporter::~PlayProgressReporter()
{
    // Timers and subscriptions end with their members; nothing may call back into a half-gone
    // reporter.
    m_disposed = true;
    m_flushTimer.reset();
    m_heartbeatTimer.reset();
    m_playingSubscription.cancel();
    m_positionSubscription.cancel();
    m_heartbeatPlayingSubscription.cancel();
}

PlaySegmentRecorder &PlayProgressReporter::ensureRecorder()
{
    if (!m_recorder) {
        const PlayProgressRepository *repository = &m_repository;
        m_recorder = std::make_unique<PlaySegmentRecorder>(
            m_clock,
            [repository](QString transcriptId, qint64 playTime, qint64 position, bool isNewSession,
                         std::optional<QString> bucket) {
                return repository->addPlayProgress(std::move(transcriptId), playTime, position,
                                                   isNewSession, std::move(bucket));
            },
            [this](PlaySegmentRecord record) { onSegment(record); });
    }
    return *m_recorder;
}

const PlaySegmentRecorder &PlayProgressReporter::recorder() const
{
    return const_cast<PlayProgressReporter *>(this)->ensureRecorder();
}

PlaySegmentDimensions PlayProgressReporter::currentDims() const
{
    PlaySegmentDimensions dims;
    dims.playEntry = m_practiceStep ? PlayEntry::dorvek : PlayEntry::player;
    const PlayLoopInfo loop = m_callbacks.loopInfo ? m_callbacks.loopInfo() : PlayLoopInfo{};
    dims.loopRange = loop.range;
    dims.singleSentenceLoop = loop.singleSentenceLoop.value_or(false);
    const bool background =
        m_callbacks.lifecycleState && m_callbacks.lifecycleState() != AppLifecycleState::resumed;
    dims.appVisibility = background ? SegmentVisibility::background : SegmentVisibility::foreground;
    dims.rateBucket =
        m_adapter ? segmentRateBucketFromRate(adapterRate()) : SegmentRateBucket::normal;
    dims.practiceStep = practiceStepWireValue(m_practiceStep);
    return dims;
}

qint64 PlayProgressReporter::reportPosition() const
{
    if (!m_adapter)
        return 0;
    const TPlayerState state = m_adapter->state();
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(state.position).count();
    return persistableLastPositionSeconds(state.duration, seconds);
}

double PlayProgressReporter::adapterRate() const
{
    return m_adapter ? m_adapter->state().rate : 1.0;
}

void PlayProgressReporter::start(TPlayerAdapter *adapter, std::optional<QString> transcriptId)
{
    if (m_disposed)
        return;
    const bool keepElapsed = adapter != nullptr && adapter == m_adapterWithoutTranscript;
    stop(false);
    m_adapter = adapter;
    m_transcriptId = transcriptId;
    m_adapterWithoutTranscript = transcriptId ? nullptr : adapter;
    ensureRecorder().startSession(keepElapsed);
    if (isHeartbeatPracticeStep(m_practiceStep)) {
        m_lastPracticeActivityAt = m_clock.monotonic();
        startHeartbeatTick();
    } else {
        startPlayerDrivenTick();
    }
}

void PlayProgressReporter::stop(bool resetPracticeStep)
{
    stopPlayerDrivenTick();
    stopHeartbeatTick();
    ensureRecorder().closeSegment();
    m_adapter = nullptr;
    m_transcriptId.reset();
    if (resetPracticeStep) {
        m_practiceStep.reset();
        m_lastPracticeActivityAt.reset();
    }
}

void PlayProgressReporter::setPracticeStep(std::optional<PracticeProgressStep> step)
{
    if (m_disposed || step == m_practiceStep)
        return;
    if (m_adapter) {
        const bool wasHeartbeat = isHeartbeatPracticeStep(m_practiceStep);
        const bool isHeartbeat = isHeartbeatPracticeStep(step);
        if (!wasHeartbeat && isHeartbeat) {
            stopPlayerDrivenTick();
            m_practiceStep = step;
            m_lastPracticeActivityAt = m_clock.monotonic();
            startHeartbeatTick();
            return;
        }
        if (wasHeartbeat && !isHeartbeat) {
            stopHeartbeatTick();
            m_practiceStep = step;
            startPlayerDrivenTick();
            return;
        }
        if (!wasHeartbeat && !isHeartbeat) {
            flushPlayerDriven();
            ensureRecorder().dropCarry();
        }
    }
    m_practiceStep = step;
}

void PlayProgressReporter::markPracticeActivity()
{
    if (m_disposed || !isHeartbeatPracticeStep(m_practiceStep))
        return;
    m_lastPracticeActivityAt = m_clock.monotonic();
}

void PlayProgressReporter::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    stop();
}

void PlayProgressReporter::startPlayerDrivenTick()
{
    stopPlayerDrivenTick();
    if (!m_adapter)
        return;
    m_playerDriven = true;
    const TPlayerStream streams = m_adapter->stream();
    m_positionSubscription = streams.position.listen([this](const MediaDuration &) {
        if (!m_disposed)
            ensureRecorder().onPositionEvent();
    });
    // The current state first, as a stream that replays its value would give it.
    onPlayingChanged(m_adapter->state().playing);
    m_playingSubscription = streams.playing.listen([this](const bool &playing) {
        if (!m_disposed)
            onPlayingChanged(playing);
    });
}

void PlayProgressReporter::onPlayingChanged(bool playing)
{
    if (playing) {
        ensureRecorder().onPlaying(true);
        m_flushTimer = m_clock.schedulePeriodic(kFlushInterval, [this] {
            if (!m_disposed)
                flushPlayerDriven();
        });
        return;
    }
    m_flushTimer.reset();
    flushPlayerDriven();
    ensureRecorder().onPlaying(false);
}

void PlayProgressReporter::stopPlayerDrivenTick()
{
    if (!m_playerDriven)
        return;
    m_playerDriven = false;
    flushPlayerDriven();
    PlaySegmentRecorder &recorder = ensureRecorder();
    recorder.dropCarry();
    recorder.onPlaying(false);
    m_playingSubscription.cancel();
    m_positionSubscription.cancel();
    m_flushTimer.reset();
}

void PlayProgressReporter::flushPlayerDriven()
{
    if (!m_transcriptId || !m_adapter)
        return;
    ensureRecorder().flush(currentDims(), reportPosition(), *m_transcriptId, adapterRate(),
                           practiceStepWireValue(m_practiceStep));
}

void PlayProgressReporter::startHeartbeatTick()
{
    stopHeartbeatTick();
    if (m_adapter) {
        m_heartbeatPlayingSubscription =
            m_adapter->stream().playing.listen([this](const bool &playing) {
                if (!m_disposed && playing)
                    m_lastPracticeActivityAt = m_clock.monotonic();
            });
    }
    m_heartbeatTimer = m_clock.schedulePeriodic(kHeartbeatInterval, [this] {
        if (!m_disposed)
            onHeartbeat();
    });
}

void PlayProgressReporter::stopHeartbeatTick()
{
    m_heartbeatTimer.reset();
    m_heartbeatPlayingSubscription.cancel();
}

void PlayProgressReporter::onHeartbeat()
{
    const bool tabActive = m_callbacks.isPracticeTabActive && m_callbacks.isPracticeTabActive();
    if (!tabActive || !m_lastPracticeActivityAt)
        return;
    if (m_clock.monotonic() - *m_lastPracticeActivityAt > kPracticeIdleLimit)
        return;
    if (!m_transcriptId || !m_adapter)
        return;
    ensureRecorder().reportFixed(practiceStepWireValue(m_practiceStep), currentDims(),
                                 reportPosition(), *m_transcriptId, adapterRate());
}

void PlayProgressReporter::onSegment(const PlaySegmentRecord &record)
{
    PlaySessionStats stats;
    stats.segmentId = record.segmentId;
    stats.transcriptId = record.transcriptId;
    stats.startedAt = record.startedAt;
    stats.endedAt = record.endedAt;
    stats.durationSec = record.durationSec;
    stats.playEntry = wireName(record.dimensions.playEntry);
    stats.loopRange = wireName(record.dimensions.loopRange);
    stats.singleSentenceLoop = record.dimensions.singleSentenceLoop;
    stats.appVisibility = wireName(record.dimensions.appVisibility);
    stats.rateBucket = wireName(record.dimensions.rateBucket);
    stats.positionStart = record.positionStart;
    stats.positionEnd = record.positionEnd;
    stats.bucket = record.dimensions.practiceStep;
    m_repository.addSessionStats(std::move(stats));
}

} // namespace velmo
