#pragma once

// Display and study settings of the holder: the switches, fonts, speeds, colours and evaluation
// options of the player's settings, the three levels of subtitle and translation display (a
// temporary choice, the open transcript's override, the user's default), the blur of hidden
// subtitles and the mask opacity, the content language and its font, and the place of the
// full-screen subtitle. Every operation publishes first and writes afterwards; the settings that
// are part of the server's learning defaults then schedule an upload.

#include "features/player/models/learning_config_enums.h"
#include "features/player/models/subtitle_highlight_color.h"
#include "shared/models/practice/speech_evaluation_dialect.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

struct LearningConfigCore;
class SentenceScrollList;
struct SentenceListItemPosition;
struct SubtitleAlignment;

// The laid-out items of the sentence list as its item-positions listener reports them.
using SentenceItemPositionsListener = std::function<QList<SentenceListItemPosition>()>;

class LearningConfigDisplayRuntime
{
public:
    // The preset speeds a kept speed must lie within kPersistentSpeedTolerance of.
    static const QList<double> &persistentPlaySpeedPresets();
    static constexpr double kPersistentSpeedTolerance = 0.001;
    static constexpr double kMinBlurSigma = 0.0;
    static constexpr double kMaxBlurSigma = 8.0;
    static constexpr double kMinMaskOpacity = 0.2;
    static constexpr double kMaxMaskOpacity = 1.0;
    static constexpr double kJapaneseWordFontSize = 16.0;
    static constexpr double kWordFontSize = 18.0;
    static constexpr int kWordFontWeight = 700;

    explicit LearningConfigDisplayRuntime(LearningConfigCore &core)
        : m_core(core)
    {}

    // Sends the rate to the play loop's adapter through the control boundary, readiness not
    // required, without waiting; nothing without an adapter.
    void _applyPlaySpeedToCurrentAdapter(double speed);
    // Forgets what the watch observation has seen.
    void _resetWatchPlayback();
    // The display defaults of a watch step (set where practice steps are handled).
    void _applyWatchDisplayDefaults() {}

    // Switches and study settings.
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

    // The speed kept as the user's preferred one: a preset other than 1x (the given value, not
    // the preset it is near), else nothing.
    static std::optional<double> normalizedPersistentPlaySpeed(std::optional<double> speed);

    // Subtitle and translation display.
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

    // Content language and fonts.
    QCoro::Task<void> _setContentLanguageRuntime(std::optional<QString> language);
    QCoro::Task<void> _reapplyRememberedFontAfterCatalogRuntime(QString language, QString fontId);
    void _setWordTextFamilyRuntime(const QString &fontId);

    // The full-screen subtitle's place for a profile and transcript.
    QCoro::Task<void> loadFullscreenSubtitleAlignment(QString profile, qint64 transcriptId);
    QCoro::Task<void> saveFullscreenSubtitleAlignment(SubtitleAlignment alignment, QString profile,
                                                      qint64 transcriptId);

    // Shared steps: the upload after a synced write that succeeded, and keeping the current
    // sentence in view after row heights changed.
    QCoro::Task<void> _saveSyncedPreferenceRuntime(QFuture<void> write);
    void _jumpToCurrentSentenceRuntime();
    void _saveExpressionVisibility(const QStringList &disabledTypes, bool showExpression);

private:
    // Starts a preference write without waiting; its failure goes to the error observer.
    void startWrite(QFuture<void> write, const QString &what);
    void startSyncedWrite(QFuture<void> write, const QString &what);
    // Writes both overrides of the open transcript (not awaited).
    void persistTranscriptDisplayOverrides();
    std::optional<QString> currentUserId() const;

    LearningConfigCore &m_core;
};

} // namespace velmo
