#pragma once

// The media session of one player route. A session opens a source through one engine adapter,
// plays and seeks it through the control gate, and holds the transcript, the sentences around the
// playback position, the learning segments and the content blocks. Each session has a player
// generation; every continuation tests it after each wait, so that a superseded or closed
// session's late answers change nothing. The session owns every adapter it makes and disposes
// each exactly once.

#include "core/async/generation.h"
#include "core/async/lifetime_guard.h"
#include "core/async/request_merger.h"
#include "core/async/value_stream.h"
#include "core/services/device_info_service.h"
#include "core/services/player_control_diagnostics.h"
#include "features/player/cubit/ruvuziz_uviruv_state.h"
#include "features/player/logic/transcript_edit_collaborators.h"
#include "features/player/services/sentence_window_loader.h"
#include "shared/cubit/cubit.h"
#include "shared/models/content_source.h"
#include "shared/services/crash_reporting/crash_event.h"

#include <QSet>

#include <QHash>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo {

class AppLifecycleEvents;
class Clock;
class CrashReporter;
class PreferencesStore;
class TranscriptRepository;
class TranscriptSentencesRepository;

struct RuvuzizUviruvEnvironment
{
    Clock *clock = nullptr;
    PreferencesStore *preferences = nullptr;
    TranscriptRepository *transcripts = nullptr;
    TranscriptSentencesRepository *sentences = nullptr;
    CrashReporter *crashReporter = nullptr;
    PlayerControlDiagnostics *controlDiagnostics = nullptr;
    // Makes the adapter of a type; throws for a type that cannot be opened here.
    std::function<std::unique_ptr<TPlayerAdapter>(RuvuzizUviruvAdapterType)> adapterFactory;
    std::function<double(TPlayerAdapter &)> rateSource;
    std::function<bool()> contentBlockDetectionEnabled;
    // The media type of an address when the opener gives none (file-type detection); none:
    // video.
    std::function<MediaType(const QString &)> detectMediaType;
    // The application's lifecycle changes; none: the session hears of none.
    AppLifecycleEvents *lifecycle = nullptr;
};

// Why leaving the player during a local file import needs the user's word.
enum class LocalImportExitReason { processing, submitting, transcribing, unsaved };

// What the transcription screen learns of the session's source.
struct TranscriptionPreviewSource
{
    QString url;
    std::optional<StringMap> httpHeaders;
    bool isYoutube = false;
};

class RuvuzizUviruvCubit : public Cubit<RuvuzizUviruvState>, public TranscriptEditPlayer
{
    Q_OBJECT
public:
    static constexpr char kInitFailed[] = "MEDIA_PLAYER_INIT_FAILED";

    explicit RuvuzizUviruvCubit(RuvuzizUviruvEnvironment environment, QObject *parent = nullptr);
    ~RuvuzizUviruvCubit() override;

    // `contentSource` and `episode` name what is played for the diagnostics; the episode's
    // audio also serves background audio.
    QCoro::Task<void> initialize(RuvuzizUviruvAdapterType adapterType, QString url,
                                 std::optional<StringMap> httpHeaders = std::nullopt,
                                 std::optional<MediaType> mediaType = std::nullopt,
                                 std::optional<Transcript> transcript = std::nullopt,
                                 std::optional<ContentSource> contentSource = std::nullopt,
                                 std::optional<ContentEpisode> episode = std::nullopt);
    QCoro::Task<void> closeSession();

    double volume() const { return m_volume; }
    // The volume for the volume control, 0 to 1.
    const ValueNotifier<double> &volumeListenable() const { return m_volumeListenable; }
    QCoro::Task<void> setVolume(double volume);

    // The automatic return to the resume position, at most once per session: the first call
    // starts it, later calls await the same run (or return at once when it has ended).
    QCoro::Task<void> autoSeekToLastPosition();
    // Stops that return before its next step; completes when the running one has ended.
    QCoro::Task<void> cancelAutomaticPositionRestore();
    // A deep link's start: seeks, and seeks once more when the landing is over 3 s away.
    QCoro::Task<void> seekToDeepLinkStart(MediaDuration position);

    // Playback control.
    QCoro::Task<void> play();
    QCoro::Task<void> pause();
    QCoro::Task<void> playOrPause();
    QCoro::Task<void> seek(MediaDuration position);
    QCoro::Task<bool> runControlAction(PlayerControlBoundary::Action action,
                                       bool requireReady = true);
    bool playbackControlsEnabled() const;
    // `learning` adds the loop keys ("loop_mode", "sentence_index", ...) before `data`.
    void recordControlDiagnostic(const QString &event, const json::Object &data = {},
                                 const json::Object &learning = {});
    // The one adapter that plays now: the background adapter while in background, else the
    // YouTube adapter, else the open session's adapter.
    TPlayerAdapter *activeAdapter() const;
    // The YouTube adapter, else the open session's adapter.
    TPlayerAdapter *foregroundAdapter() const;

    // The toolkit's lifecycle notifications only leave a control diagnostic.
    void didChangeAppLifecycleState(AppLifecycleState lifecycle);

    // Ownership tests of late continuations: the session of `token` is current and open on
    // `adapter` (as the published adapter, or as the foreground one), or still wants background
    // audio.
    bool sessionOwnsAdapter(const GenerationToken &token, TPlayerAdapter *adapter) const;
    bool sessionOwnsForegroundAdapter(const GenerationToken &token, TPlayerAdapter *adapter) const;
    bool backgroundSwitchStillRequested(const GenerationToken &token) const;

    // Transcript content.
    QCoro::Task<void> setTranscript(std::optional<Transcript> transcript);
    QCoro::Task<void> setSentences();
    QCoro::Task<void> ensureSentencesForPosition(MediaDuration position);
    QCoro::Task<SentenceWindowLoadResult>
    loadSentenceWindowForPosition(MediaDuration position, std::function<bool()> isCurrent = {},
                                  std::optional<qint64> sentenceId = std::nullopt);
    QCoro::Task<QList<Sentence>> fetchSentencesWindow(qint64 transcriptId, qint64 startMs,
                                                      qint64 endMs, CancelToken cancelToken);
    std::optional<QList<Sentence>> mergeFetchedSentences(const QList<Sentence> &fetched);
    void batchReplaceSentences(const QSet<qint64> &removedIds,
                               const QList<Sentence> &replacements) override;
    void updateSentence(const Sentence &sentence) override;
    void reassignSpeaker(qint64 fromSpeakerId, std::optional<qint64> toSpeakerId) override;
    // Subtitle and translation visibility of the sentences with a `sentenceId`.
    void clickToShowSubtitle(qint64 sentenceId);
    void clickToHideSubtitle(qint64 sentenceId);
    void clickToShowTranslate(qint64 sentenceId);
    void clickToHideTranslate(qint64 sentenceId);
    // A new subtitle for the session's transcript; the loaded sentences stay.
    void updateSubtitle(const TranscriptSubtitle &subtitle) override;
    // Attaches a transcript that became ready while the player was open; false when it could not
    // be attached to this session.
    QCoro::Task<bool> updateTranscriptAndData(Transcript transcript);
    // The source of the open session, for the transcription screen.
    std::optional<TranscriptionPreviewSource> transcriptionPreviewSource() const;

    // The local-import job of the file page: its exit reason, none when leaving is fine. Without
    // a job the reason is `unsaved`.
    using LocalImportExitReasonSource = std::function<std::optional<LocalImportExitReason>()>;
    void setLocalImportProcess(LocalImportExitReasonSource exitReason)
    {
        m_localImportExitReason = std::move(exitReason);
    }
    // Asks `confirm` when leaving would lose work; true when the player may be left. A second
    // request while one is open answers false.
    QCoro::Task<bool>
    confirmLocalImportExit(std::function<QCoro::Task<bool>(LocalImportExitReason)> confirm);

    // Countdown hooks of the player layout, used by the background hand-off.
    std::function<bool()> countdownActiveCheck;
    std::function<void()> countdownBackgroundHold;
    std::function<void()> countdownResync;

    // Learning segments and content blocks.
    QCoro::Task<void> setSegments();
    QCoro::Task<void> createSegments(qint64 splitDuration, std::function<void()> onError,
                                     std::function<void(QList<TranscriptSegment>)> onSuccess);
    QCoro::Task<void> createManualSegments(QList<qint64> endSentenceIds,
                                           std::function<void()> onError,
                                           std::function<void(QList<TranscriptSegment>)> onSuccess);
    QCoro::Task<void> completeSegment(qint64 segmentId);
    QCoro::Task<void> setContentBlocks(int attempt = 0);

    // What the transcript editing holders read of the session.
    bool isSessionClosed() const override { return isClosed(); }
    bool isSessionOpen() const override { return success() != nullptr; }
    std::optional<Transcript> openTranscript() const override;
    std::optional<QList<Sentence>> openSentences() const override;
    std::optional<MediaDuration> openEnginePosition() const override;
    void recordEditDiagnostic(const QString &event, const json::Object &data) override
    {
        recordControlDiagnostic(event, data);
    }

    quint64 playerGeneration() const { return m_generation.value(); }
    // The initial range position that playback has not reached yet.
    const std::optional<MediaDuration> &pendingInitialRangePosition() const
    {
        return m_pendingInitialRangePosition;
    }
    void clearPendingInitialRangePosition();
    int pauseRequestCount() const { return m_pauseRequestCount; }

private:
    const RuvuzizUviruvSuccessState *success() const;
    bool isCurrentPlayerSession(const GenerationToken &token) const;
    void syncControlDiagnosticAdapter(TPlayerAdapter *adapter);
    json::Object playerDiagnosticData(json::Object data) const;
    QCoro::Task<MediaDuration> restoreDuration(TPlayerAdapter *adapter);
    QCoro::Task<void> init(QString url, RuvuzizUviruvAdapterType adapterType, GenerationToken token,
                           std::optional<StringMap> httpHeaders,
                           std::optional<MediaDuration> initialPosition,
                           std::optional<MediaType> mediaType);
    QCoro::Task<void> resetSession();
    void disposeAdapter(TPlayerAdapter *adapter);
    // Disposes an adapter that its opening made and never published.
    void dropInitializing(TPlayerAdapter *adapter);
    std::optional<qint64> localLastPosition(qint64 transcriptId) const;
    SentenceWindowLoader &windowLoader();
    QCoro::Task<void> createSegmentsWith(QCoro::Task<QList<TranscriptSegment>> request,
                                         std::function<void()> onError,
                                         std::function<void(QList<TranscriptSegment>)> onSuccess);
    QCoro::Task<void> writeVolumes();
    void recordPlayerDiagnostic(const QString &event, json::Object data = {},
                                CrashLevel level = CrashLevel::info);
    void publishSuccess(RuvuzizUviruvSuccessState next);

    void changeVisibility(qint64 sentenceId, const std::function<void(Sentence &)> &change);
    bool isCurrentRestore(const GenerationToken &token, TPlayerAdapter *adapter) const;
    QCoro::Task<void> restoreLastPosition();
    // Starts the return, or joins it while it runs.
    QCoro::Task<void> joinLastPositionRestore();

    RuvuzizUviruvEnvironment m_env;
    bool m_initialPositionConfigured = false;
    bool m_automaticRestoreCancelled = false;
    bool m_restoreStarted = false;
    // The running automatic return, under one key.
    RequestMerger<int, void> m_lastPositionRestore;
    Generation m_generation;
    double m_volume = 1.0;
    ValueNotifier<double> m_volumeListenable{1.0};
    bool m_volumeWriteRunning = false;
    bool m_volumeWritePending = false;
    int m_pauseRequestCount = 0;
    quint64 m_controlIdentityRevision = 0;
    std::optional<QString> m_sourceUrl;
    std::optional<StringMap> m_sourceHttpHeaders;
    std::optional<ContentEpisode> m_episode;
    // The background hand-off's adapters and flags; a desktop session has none of them.
    TPlayerAdapter *m_youtubeAdapter = nullptr;
    TPlayerAdapter *m_backgroundAdapter = nullptr;
    TPlayerAdapter *m_preloadingBackgroundAdapter = nullptr;
    bool m_collapsedBackgroundRequested = false;
    bool m_isInBackground = false;
    bool m_isSwitching = false;
    bool m_wasPlayingBeforeBackground = false;
    // The session's adapter type and what it plays, for the diagnostics.
    std::optional<RuvuzizUviruvAdapterType> m_diagnosticAdapterType;
    std::optional<MediaType> m_diagnosticMediaType;
    std::optional<QString> m_diagnosticSource;
    std::optional<qint64> m_diagnosticTranscriptId;
    std::optional<qint64> m_diagnosticContentSourceId;
    std::optional<qint64> m_diagnosticEpisodeId;
    LocalImportExitReasonSource m_localImportExitReason;
    bool m_confirmingLocalImportExit = false;
    std::optional<MediaDuration> m_pendingInitialRangePosition;
    Subscription m_initialRangePositionSubscription;
    TPlayerAdapter *m_controlDiagnosticAdapter = nullptr;
    Subscription m_controlDiagnosticSubscription;
    TPlayerAdapter *m_initializingAdapter = nullptr;
    // Every adapter made, kept until the holder goes so that late continuations never outlive it.
    std::vector<std::unique_ptr<TPlayerAdapter>> m_adapters;
    QSet<TPlayerAdapter *> m_disposed;
    QSet<qint64> m_contentBlockRequestedIds;
    std::unique_ptr<SentenceWindowLoader> m_windowLoader;
    LifetimeGuard m_lifetime{"The media session"};
};

} // namespace velmo
