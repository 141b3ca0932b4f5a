#pragma once

// The learning configuration holder of one player route. It loads the learning preferences,
// publishes the record every player screen reads (LearningConfigState), and runs the sentence
// loop: the media adapter's positions, playing changes and completions become events for the
// playback reducer, and the current sentence, sentence plays and the last position follow
// playback.
//
// The operations live in method groups, one class each, that share the holder's private core
// (LearningConfigCore): the start-up load (LearningConfigBootstrapRuntime), display settings
// (LearningConfigDisplayRuntime), subtitle masks (LearningConfigSubtitleMaskRuntime), the
// position pipeline (LearningConfigPlayLoopRuntime), loop and sentence commands
// (LearningConfigLoopCommandRuntime) and the practice resume (LearningConfigPracticeResume).
// Every publication of a group goes through _emitRuntimeState.

#include "core/player/adapter/t_player_adapter.h"
#include "core/services/app_process_state.h"
#include "core/time/clock.h"
#include "features/player/cubit/learning_config_display_runtime.h"
#include "features/player/cubit/ruvuziz_uviruv_state.h"
#include "features/player/logic/transcript_edit_collaborators.h"
#include "features/player/models/learning_config_state.h"
#include "features/player/models/loop_defaults_snapshot.h"
#include "features/player/models/watch_segment_completion.h"
#include "features/player/play_loop/loop_interval_audio_keep_alive.h"
#include "features/player/playback_runtime/playback_runtime_event.h"
#include "features/player/playback_runtime/playback_runtime_types.h"
#include "features/player/services/learning_config_font_service.h"
#include "features/player/services/learning_config_preferences_store.h"
#include "features/player/services/play_loop_session.h"
#include "features/player/services/playback_command_executor.h"
#include "shared/cubit/cubit.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/services/analytics/posthog_service.h"

#include <QList>
#include <QLoggingCategory>
#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class PlaySentenceRepository;
class PreferencesStore;
class RuntimeFontService;
class TranscriptRepository;
class UserSettingsSource;
struct LearningConfigCore;

// The loop trace lines of the holder, at debug level; off unless enabled
// ("velmo.learning.loop.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcLearningLoopDebug)

// What the holder is built with; every pointer outlives the holder.
struct LearningConfigEnvironment
{
    Clock *clock = nullptr;
    PreferencesStore *preferences = nullptr;
    // The learning preferences; by default a fresh storage over `preferences` on each use.
    LearningConfigStorageGetter storage;
    UserSettingsSource *user = nullptr;
    const TranscriptRepository *transcripts = nullptr;
    const PlaySentenceRepository *playSentences = nullptr;
    LearningConfigFontService::CatalogGetter fontCatalog;
    LearningConfigFontService::CatalogLoader loadFontCatalog;
    RuntimeFontService *runtimeFonts = nullptr;
    // Product events (the word-tap and segment-cue events); none sends nothing.
    ProductEventCapture capture;
    // Whether the application is in the background; none: always in the foreground.
    const AppProcessState *appProcess = nullptr;
    // The silent player that keeps a loop pause audible in the background; by default the
    // engine's audio-only player.
    LoopIntervalAudioKeepAlive::PlayerFactory keepAlivePlayerFactory;
};

class LearningConfigCubit : public Cubit<LearningConfigState>, public TranscriptEditLearningConfig
{
    Q_OBJECT
public:
    explicit LearningConfigCubit(LearningConfigEnvironment environment, QObject *parent = nullptr);
    ~LearningConfigCubit() override;

    // Ends the practice resume and the mask entry, sends the queued sentence plays and a pending
    // loop snapshot (not awaited), sends a pending defaults upload, closes the notifications,
    // stops the play loop (the last position is written) and stops publishing.
    void close() override;

    // Whether the start-up load has ended (successfully or not); readyForUse() completes then.
    bool isLocalConfigReady() const;
    QCoro::Task<void> waitForLocalConfigReady();
    // Whether server defaults are followed for the signed-in account.
    bool isFollowingAccount() const;

    // The play loop of one media session (the player layout starts and stops it).
    void startPlayLoop(TPlayerAdapter *adapter, PlayLoopSession::ReadSentences readSentences,
                       PlayLoopSession::Callback resume, PlayLoopSession::Callback pause,
                       PlayLoopSession::Seek seek, PlayLoopSession::CompleteSegment completeSegment,
                       std::optional<QString> transcriptId);
    void stopPlayLoop();

    // Current sentence and jumps.
    void setCurrentSentenceIndex(int index) override;
    // The current sentence at a position, within the current segment's sentences.
    std::optional<int> resolveSentenceIndexForPosition(MediaDuration position) override;
    bool isLearningConfigClosed() const override { return isClosed(); }
    void jumpToSentence(int index, std::optional<bool> autoScroll = std::nullopt);
    void setSingleSentenceIndex(int index);
    void syncSingleSentenceLoopPlaybackProgress(int playedCount, int sentenceIndex);
    QCoro::Task<void> recordSentencePlay(qint64 sentenceId, QString transcriptId);

    // Brackets of a seek another screen makes.
    void startManualSeeking(
        std::optional<RuntimeDuration> position,
        std::optional<int> targetSentenceIndex = std::nullopt,
        PlaybackRuntimeCommandReason reason = PlaybackRuntimeCommandReason::manualSeek,
        std::optional<QString> sourceEventId = std::nullopt);
    void endManualSeeking();
    void cancelManualSeeking();

    // The reducer state the loop runs on, and the loop defaults.
    const PlaybackRuntimeState &playbackRuntimeState() const;
    const LoopDefaultsSnapshot &loopDefaults() const;
    // Milliseconds since the holder was built, from the clock's monotonic reading.
    qint64 monotonicNowMs() const;

    // The pause countdown between single-sentence repeats, for the media session's background
    // hand-off.
    bool isSingleSentenceCountdownActive() const;
    void holdSingleSentenceCountdownForBackground();
    void resyncSingleSentenceCountdown();
    // No pending loop repeat starts playback again: a waiting countdown ends and a repeat whose
    // seek is under way does not resume.
    void cancelPendingLoopResume();
    // The sentence-practice player's replay commands, after the same pause countdown.
    void scheduleSingleSentenceLoopReplayCommands(
        const QList<PlaybackRuntimeCommand> &commands,
        std::shared_ptr<const PlaybackCommandExecutor> executor);
    // The sleep timer's end-of-track mode: stop at the media's end once instead of looping.
    void setStopAtMediaEnd(bool value);
    bool stopAtMediaEnd() const;
    // The sentence list is shown in a wide layout.
    void setSentenceListIsWide(bool wide);

    // Pushes an adapter fact as the subscriptions do.
    void dispatchPlaybackAdapterFact(const PlaybackAdapterFact &fact);
    void dispatchPlaybackRuntimeEvent(const PlaybackRuntimeEvent &event);

    // Display and study settings (the settings sheet, speed controls, sentence list and word
    // detail sheet). The asynchronous ones complete when their value is stored.
    void toggleShowSentenceIndex();
    void toggleShowSpeaker();
    void toggleShowEnglishPhonetic();
    void toggleShowFurigana();
    void toggleShowPinyin();
    void toggleShowRomaji();
    void toggleShowThaiWordSpacing();
    void toggleShowChunk();
    void toggleShowPosTag();
    void setEnglishPhoneticType(EnglishPhoneticType type);
    void setExpressionTypeEnabled(const QString &type, bool enabled);
    void setExpressionTypesEnabled(bool enabled, const QStringList &types);
    void toggleWordTapMode();
    void setAutoPlayWordPronunciation(bool value);
    void markAutoPlayWordPronunciationHintShown();
    void setEvaluationSlack(double slack);
    void setEvaluationDialect(SpeechEvaluationDialect dialect);
    void setSkipHiddenContent(bool value);
    QCoro::Task<void> setRememberLoopProgress(bool value);
    QCoro::Task<void> setMarkMasteredWords(bool value);
    QCoro::Task<void> setShowWordBookMarks(bool value);
    void setWordFontSize(double size);
    void setWordFontWeight(int weight);
    void setSubtitleHighlightColor(const SubtitleHighlightColor &color);
    void setSentenceHighlightMode(SentenceHighlightMode mode);
    void setPlaySpeed(double speed);
    QCoro::Task<void> setPersistentPlaySpeed(std::optional<double> speed);
    void toggleAutoScroll(bool value);
    void setScrollController(SentenceScrollList *controller,
                             SentenceItemPositionsListener listener);

    // Subtitle and translation display: a temporary choice, the open transcript's override and
    // the user's default; the blur of hidden subtitles and the mask opacity.
    void setSubtitleDisplayMode(LearningConfigSubtitleDisplayMode mode);
    void setTranslateDisplayMode(LearningConfigTranslateDisplayMode mode);
    void setEphemeralSubtitleDisplayMode(LearningConfigSubtitleDisplayMode mode);
    void setEphemeralTranslateDisplayMode(LearningConfigTranslateDisplayMode mode);
    void restoreEffectiveDisplayMode();
    void setDefaultSubtitleDisplayMode(LearningConfigSubtitleDisplayMode mode);
    void setDefaultTranslateDisplayMode(LearningConfigTranslateDisplayMode mode);
    QCoro::Task<void> resetDefaultSubtitleDisplayMode();
    QCoro::Task<void> resetDefaultTranslateDisplayMode();
    QCoro::Task<void> setHiddenSubtitleBlurSigma(double sigma);
    QCoro::Task<void> setSubtitleMaskOpacity(double opacity);

    // The language of the transcript on screen (its first language hint; none without one), and
    // the font the user picked for it.
    QCoro::Task<void> setContentLanguage(std::optional<QString> language);
    void setWordTextFamily(const QString &fontId);

    // Subtitle masks.
    void bindSubtitleMaskPlayerState(const RuvuzizUviruvState &state);
    void setSubtitleMaskMode(SubtitleMaskMode mode);
    void leaveSubtitleMaskEntry();
    void toggleSubtitleMask();
    void setSubtitleMaskViewport(SubtitleMaskMode mode, QSizeF viewport);
    QList<SubtitleMask> resolveSubtitleMaskLayout(SubtitleMaskMode mode, QSizeF viewport) const;
    void selectSubtitleMask(int index, SubtitleMaskMode mode);
    void addSubtitleMask(SubtitleMaskMode mode);
    void updateSubtitleMask(int index, const SubtitleMask &mask, SubtitleMaskMode mode);
    void removeSubtitleMask(int index, SubtitleMaskMode mode);
    void endSubtitleMaskGesture(SubtitleMaskMode mode);
    void finishSubtitleMaskEditing(SubtitleMaskMode mode);

    // The full-screen subtitle's place for a screen profile and transcript.
    QCoro::Task<void> loadFullscreenSubtitleAlignment(QString profile, qint64 transcriptId);
    QCoro::Task<void> saveFullscreenSubtitleAlignment(SubtitleAlignment alignment, QString profile,
                                                      qint64 transcriptId);

    // Word-tap analytics.
    QCoro::Task<void> trackWordTapModeActive(std::optional<QString> contentLanguage);
    QCoro::Task<void> trackWordTapModeUsed();

    // The publication path of the method groups.
    void _emitRuntimeState(LearningConfigState next);
    // Publishes without the side effects of _emitRuntimeState.
    void _emitDirect(LearningConfigState next) { emitState(std::move(next)); }
    // Hands the failure of an unawaited step to the error observer.
    void _reportAsyncError(const QString &what, std::exception_ptr error);

    LearningConfigCore &core() { return *m_core; }

Q_SIGNALS:
    // Every new loop defaults value.
    void loopDefaultsChanged(const velmo::LoopDefaultsSnapshot &snapshot);
    // The sentence the pipeline has just made current.
    void sentenceConfirmed(const velmo::Sentence &sentence);
    // A stop at the media's end was carried out.
    void stoppedAtMediaEnd();
    // A watched practice segment was played to its end.
    void watchSegmentCompleted(const velmo::WatchSegmentCompletion &completion);

private:
    std::unique_ptr<LearningConfigCore> m_core;
};

} // namespace velmo
