#pragma once

// The private core of LearningConfigCubit: the holder's working state, its collaborators and its
// method groups, which reach one another and the holder through it.

#include "core/async/lifetime_guard.h"
#include "features/player/cubit/learning_config_bootstrap_runtime.h"
#include "features/player/cubit/learning_config_cubit.h"
#include "features/player/cubit/learning_config_display_runtime.h"
#include "features/player/cubit/learning_config_loop_command_runtime.h"
#include "features/player/cubit/learning_config_play_loop_runtime.h"
#include "features/player/cubit/learning_config_practice_resume.h"
#include "features/player/cubit/learning_config_subtitle_mask_runtime.h"
#include "features/player/cubit/learning_config_word_tap_analytics_runtime.h"
#include "features/player/play_loop/seek_transaction.h"
#include "features/player/play_loop/single_sentence_countdown_timer.h"
#include "features/player/services/fullscreen_subtitle_position_store.h"
#include "features/player/services/last_position_saver.h"
#include "features/player/services/learning_defaults_sync.h"
#include "features/player/services/loop_defaults_store.h"
#include "features/player/services/segmented_sentence_cache.h"
#include "features/player/services/sentence_auto_scroller.h"
#include "features/player/services/sentence_play_recorder.h"
#include "features/player/services/sentence_position.h"
#include "features/player/services/subtitle_mask_settings_store.h"
#include "features/player/services/transcript_display_override_store.h"
#include "features/player/services/transcript_loop_snapshot_store.h"

#include <QSet>
#include <QSizeF>

#include <map>
#include <memory>
#include <optional>

namespace velmo {

struct LearningConfigCore
{
    LearningConfigCore(LearningConfigCubit &holder, LearningConfigEnvironment environment);
    ~LearningConfigCore();
    LearningConfigCore(const LearningConfigCore &) = delete;
    LearningConfigCore &operator=(const LearningConfigCore &) = delete;

    const LearningConfigState &state() const { return holder.state(); }
    bool isClosed() const { return holder.isClosed(); }

    // Collaborators made on first use (during close only to be disposed).
    LearningDefaultsSync &defaultsSync();
    LearningConfigFontService &fontService();
    PlayLoopSession &playLoopSession();
    TranscriptLoopSnapshotStore &loopSnapshotStore();
    // Starts a step without waiting for it; its failure goes to the holder's error observer.
    void runDetached(QCoro::Task<void> task, const QString &what);

    // Whether `a` and `b` are the same list object (the same shared data).
    static bool sameList(const std::optional<QList<Sentence>> &a, const QList<Sentence> &b)
    {
        return a && a->constData() == b.constData() && a->size() == b.size();
    }

    LearningConfigCubit &holder;
    LearningConfigEnvironment env;
    Clock &clock;

    // Start-up.
    bool localConfigReady = false;
    bool localConfigReadyCompleted = false;
    AsyncEvent localConfigReadyEvent;
    bool followingAccount = false;
    bool hasSavedWordFontSize = false;
    bool hasSavedWordFontWeight = false;
    bool hasSavedSentenceHighlightMode = false;
    bool hasSavedShowRomaji = false;
    LoopDefaultsSnapshot loopDefaults;
    bool streamsClosed = false;

    // Stores and services.
    LearningConfigPreferencesStore preferencesStore;
    LoopDefaultsStore loopDefaultsStore;
    TranscriptDisplayOverrideStore displayOverrideStore;
    SubtitleMaskSettingsStore maskSettingsStore;
    std::unique_ptr<FullscreenSubtitlePositionStore> fullscreenPositionStore;
    SegmentBoundaryResolver segmentBoundaryResolver;
    SentenceAutoScroller autoScroller;
    SegmentedSentenceCache segmentedSentenceCache;
    SentencePositionResolver sentencePositionResolver;
    SentencePlayRecorder sentencePlayRecorder;
    LastPositionSaver lastPositionSaver;
    Stopwatch monotonicStopwatch;
    std::unique_ptr<LearningDefaultsSync> defaultsSyncInstance;
    std::unique_ptr<LearningConfigFontService> fontServiceInstance;
    std::unique_ptr<PlayLoopSession> playLoopSessionInstance;
    std::unique_ptr<TranscriptLoopSnapshotStore> loopSnapshotStoreInstance;

    // The loop runtime.
    PlaybackRuntimeState playbackRuntimeState;
    int loopResumeGeneration = 0;
    std::optional<QList<Sentence>> runtimePolicySentences;
    std::optional<QList<Sentence>> runtimeWindowsSource;
    QList<RuntimeSentenceWindow> runtimeWindows;
    std::optional<SeekTransaction> pendingSingleSentenceSeek;
    std::optional<RuntimeDuration> watchLastPosition;
    bool watchPlaybackObserved = false;
    int watchPlaybackGeneration = 0;
    std::optional<TranscriptSegment> watchSegment;
    bool sentenceListIsWide = false;
    bool stopAtMediaEnd = false;
    std::unique_ptr<SingleSentenceCountdownTimer> singleSentenceCountdown;
    std::unique_ptr<LoopIntervalAudioKeepAlive> loopIntervalKeepAlive;
    QSet<qint64> earlyStartCueSegmentIds;
    std::optional<qint64> handledSegmentEndId;
    std::optional<int> scrollingToSentenceIndex;

    // Method groups.
    LearningConfigBootstrapRuntime bootstrap;
    LearningConfigDisplayRuntime display;
    LearningConfigSubtitleMaskRuntime subtitleMask;
    LearningConfigPlayLoopRuntime playLoop;
    LearningConfigLoopCommandRuntime loopCommands;
    LearningConfigPracticeResume practiceResume;

    // Display and study settings.
    std::optional<LearningConfigSubtitleDisplayMode> transcriptSubtitleDisplayOverride;
    std::optional<LearningConfigTranslateDisplayMode> transcriptTranslateDisplayOverride;
    std::optional<QString> pendingContentLanguage;
    SentenceItemPositionsListener itemPositionsListener;
    // The index a follow scroll still under way goes to.
    std::optional<int> followScrollInFlightIndex;
    int fullscreenSubtitleRequestGeneration = 0;
    // The video surface size of each mask mode, as the editing surface last reported it.
    std::map<SubtitleMaskMode, QSizeF> maskViewportSizes;
    std::optional<QString> wordTapAnalyticsLanguage;
    bool wordTapUsedTracked = false;
    LearningConfigWordTapAnalyticsRuntime wordTapAnalytics{*this};

    LifetimeGuard lifetime{"The learning configuration holder"};
};

} // namespace velmo
