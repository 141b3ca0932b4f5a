#pragma once

// Measures how long the user really listens in the learning player and reports it: while the
// media plays, a play-progress beat with the seconds listened every 5 s and at every pause; and
// each stretch of listening under unchanged conditions as one statistics segment. In the
// practice steps that play no media (vocabulary review, sentence practice) it reports a fixed
// 5 s beat every 5 s instead, as long as the practice tab is shown and the user acted in it
// within the last 30 s. Reports are started, never awaited; the repository defers those the
// network loses to the learning outbox.

#include "core/async/value_stream.h"
#include "core/player/adapter/t_player_adapter.h"
#include "core/services/device_info_service.h"
#include "core/time/clock.h"
#include "features/player/models/learning_config_enums.h"
#include "features/player/services/play_segment_recorder.h"
#include "shared/models/transcript/practice.h"
#include "shared/repository/play_progress_repository.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

// The wire value of a practice step; none for `completed` and for no step.
std::optional<QString> practiceStepWireValue(std::optional<PracticeProgressStep> step);
// Vocabulary review and sentence practice play no media: they report fixed beats.
bool isHeartbeatPracticeStep(std::optional<PracticeProgressStep> step);

// The loop listening runs under; a missing flag counts as false.
struct PlayLoopInfo
{
    LoopRange range = LoopRange::none;
    std::optional<bool> singleSentenceLoop;

    bool operator==(const PlayLoopInfo &) const = default;
};

size_t qHash(const PlayLoopInfo &record, size_t seed = 0) noexcept;

// The loop information of a play loop mode: the single-sentence loop is range none with the flag.
PlayLoopInfo playLoopInfoFor(PlayLoopMode mode);

class PlayProgressReporter
{
public:
    static constexpr std::chrono::milliseconds kFlushInterval{5000};
    static constexpr std::chrono::milliseconds kHeartbeatInterval{5000};
    static constexpr std::chrono::milliseconds kPracticeIdleLimit{30000};

    struct Callbacks
    {
        std::function<bool()> isPracticeTabActive;
        std::function<PlayLoopInfo()> loopInfo;
        // Anything but resumed counts as the background; the foreground without it.
        std::function<AppLifecycleState()> lifecycleState;
    };

    // The clock and the repository outlive the reporter and every report it started.
    PlayProgressReporter(Clock &clock, const PlayProgressRepository &repository,
                         Callbacks callbacks);
    ~PlayProgressReporter();
    PlayProgressReporter(const PlayProgressReporter &) = delete;
    PlayProgressReporter &operator=(const PlayProgressReporter &) = delete;

    // Begins reporting for a media session; the transcript id may still be unknown. The adapter
    // stays alive until stop, a new start or dispose.
    void start(TPlayerAdapter *adapter, std::optional<QString> transcriptId);
    // Ends reporting, sending what is pending; with resetPracticeStep the step is forgotten.
    void stop(bool resetPracticeStep = true);
    void setPracticeStep(std::optional<PracticeProgressStep> step);
    // The user acted in the practice tab.
    void markPracticeActivity();
    // Stops for good: every later call, tick and event does nothing.
    void dispose();

    bool isDisposed() const { return m_disposed; }
    std::optional<PracticeProgressStep> practiceStep() const { return m_practiceStep; }
    bool isPlayerDriven() const { return m_playerDriven; }
    bool isHeartbeating() const { return m_heartbeatTimer != nullptr; }
    const PlaySegmentRecorder &recorder() const;

private:
    PlaySegmentRecorder &ensureRecorder();
    PlaySegmentDimensions currentDims() const;
    qint64 reportPosition() const;
    double adapterRate() const;
    void startPlayerDrivenTick();
    void stopPlayerDrivenTick();
    void onPlayingChanged(bool playing);
    void flushPlayerDriven();
    void startHeartbeatTick();
    void stopHeartbeatTick();
    void onHeartbeat();
    void onSegment(const PlaySegmentRecord &record);

    Clock &m_clock;
    const PlayProgressRepository &m_repository;
    Callbacks m_callbacks;
    std::unique_ptr<PlaySegmentRecorder> m_recorder;
    TPlayerAdapter *m_adapter = nullptr;
    std::optional<QString> m_transcriptId;
    bool m_disposed = false;
    TPlayerAdapter *m_adapterWithoutTranscript = nullptr;
    bool m_playerDriven = false;
    Subscription m_playingSubscription;
    Subscription m_positionSubscription;
    std::unique_ptr<ScheduledTimer> m_flushTimer;
    std::unique_ptr<ScheduledTimer> m_heartbeatTimer;
    Subscription m_heartbeatPlayingSubscription;
    std::optional<PracticeProgressStep> m_practiceStep;
    std::optional<std::chrono::nanoseconds> m_lastPracticeActivityAt;
};

} // namespace velmo
