#pragma once

// The learning configuration's preference keys: playback speed and volume, loop defaults,
// subtitle and translation display, word fonts and annotations, highlight and masks, speech
// evaluation, generated-content intervals, and the per-transcript and per-screen records.
//
// A thin typed wrapper over the one preferences store, without state of its own. Getters read one
// key synchronously and give the key's default when it is absent or holds another kind of value;
// savers write one key and complete once the store has written it. A few getters carry values
// over from keys of older versions, which are read but never written or removed.

#include "shared/models/practice/speech_evaluation_dialect.h"
#include "shared/models/transcript/fullscreen_subtitle_position.h"
#include "shared/storage/preferences_store.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace velmo {

// Which full-screen subtitle position a player uses: its layout profile ("desktop-landscape"),
// the transcript and the signed-in user, if any.
struct FullscreenSubtitleScope
{
    QString profile;
    qint64 transcriptId = 0;
    std::optional<QString> userId;

    bool operator==(const FullscreenSubtitleScope &) const = default;
};

size_t qHash(const FullscreenSubtitleScope &record, size_t seed = 0) noexcept;

class LearningConfigStorage
{
public:
    static constexpr char kTranscriptLoopSnapshotPrefix[] =
        "learning_config_transcript_loop_snapshot_";
    static constexpr char kTranscriptDisplayOverridePrefix[] =
        "learning_config_transcript_display_override_";
    static constexpr char kScopedSubtitlePositionPrefix[] = "fullscreen_subtitle_position_v2_";
    static constexpr char kLegacySubtitlePositionPrefix[] =
        "transcript_fullscreen_subtitle_position_";

    // The expression types a user can switch off, in their fixed order.
    static const QStringList &knownExpressionTypes();

    explicit LearningConfigStorage(PreferencesStore &preferences)
        : m_preferences(preferences)
    {}

    // Playback and loop defaults.
    double getPlaySpeed() const;
    QFuture<void> savePlaySpeed(double speed);
    std::optional<double> getPersistentPlaySpeed() const;
    // Nothing removes the key.
    QFuture<void> savePersistentPlaySpeed(std::optional<double> speed);
    double getVolume() const;
    QFuture<void> saveVolume(double volume);
    double getTtsSlowRate() const;
    QFuture<void> saveTtsSlowRate(double rate);
    // "none", "singleSentence" or "full".
    std::optional<QString> getDefaultPlayLoopMode() const;
    QFuture<void> saveDefaultPlayLoopMode(const std::optional<QString> &mode);
    std::optional<qint64> getDefaultSingleSentenceLoopTargetCount() const;
    QFuture<void> saveDefaultSingleSentenceLoopTargetCount(std::optional<qint64> count);
    qint64 getSingleSentenceLoopIntervalSeconds() const;
    QFuture<void> saveSingleSentenceLoopIntervalSeconds(qint64 seconds);
    std::optional<qint64> getDefaultFullLoopTargetCount() const;
    QFuture<void> saveDefaultFullLoopTargetCount(std::optional<qint64> count);
    bool getRememberLoopProgress() const;
    QFuture<void> saveRememberLoopProgress(bool remember);
    bool getHasShownLoopModeHint() const;
    QFuture<void> saveHasShownLoopModeHint();

    // Subtitle, translation and highlight display. Display modes are "none", "show" or
    // "clickToShow".
    QString getSubtitleDisplayMode() const;
    QFuture<void> saveSubtitleDisplayMode(const QString &mode);
    QString getTranslateDisplayMode() const;
    QFuture<void> saveTranslateDisplayMode(const QString &mode);
    bool getShowSpeaker() const;
    QFuture<void> saveShowSpeaker(bool show);
    bool getShowSentenceIndex() const;
    QFuture<void> saveShowSentenceIndex(bool show);
    // "compact", "full" or "none"; nothing writes it.
    QString getPlayerProgressBarDisplayMode() const;
    // "color", "focus", "chunkFocus" or "sentence".
    QString getSentenceHighlightMode() const;
    QFuture<void> saveSentenceHighlightMode(const QString &mode);
    bool hasSavedSentenceHighlightMode() const;
    // A named colour ("theme", "amber", ...) or "#" and six hexadecimal digits.
    QString getSubtitleHighlightColor() const;
    // Also keeps a colour of the "#RRGGBB" form as the last custom colour.
    QFuture<void> saveSubtitleHighlightColor(const QString &color);
    std::optional<QString> getLastCustomSubtitleHighlightColor() const;
    // Clamped to 0.0-8.0.
    double getHiddenSubtitleBlurSigma() const;
    QFuture<void> saveHiddenSubtitleBlurSigma(double sigma);
    // Clamped to 0.2-1.0.
    double getSubtitleMaskOpacity() const;
    QFuture<void> saveSubtitleMaskOpacity(double opacity);
    bool getSkipHiddenContent() const;
    QFuture<void> saveSkipHiddenContent(bool skip);

    // Words, fonts and annotations.
    double getWordFontSize() const;
    QFuture<void> saveWordFontSize(double size);
    bool hasSavedWordFontSize() const;
    qint64 getWordFontWeight() const;
    QFuture<void> saveWordFontWeight(qint64 weight);
    bool hasSavedWordFontWeight() const;
    QString getWordTextFamily() const;
    QFuture<void> saveWordTextFamily(const QString &family);
    // Language code to font family; empty for a missing or damaged value.
    QMap<QString, QString> getWordTextFamilyByLanguage() const;
    // Sets one entry of the map; nothing for an empty language code.
    QFuture<void> saveWordTextFamilyForLanguage(const QString &languageCode, const QString &family);
    bool getShowFurigana() const;
    QFuture<void> saveShowFurigana(bool show);
    // The furigana choice while pinyin was never saved.
    bool getShowPinyin() const;
    QFuture<void> saveShowPinyin(bool show);
    bool getShowRomaji() const;
    QFuture<void> saveShowRomaji(bool show);
    bool hasSavedShowRomaji() const;
    bool getShowThaiWordSpacing() const;
    QFuture<void> saveShowThaiWordSpacing(bool show);
    bool getShowChunk() const;
    QFuture<void> saveShowChunk(bool show);
    bool getShowPosTag() const;
    QFuture<void> saveShowPosTag(bool show);
    bool getShowWordBookMarks() const;
    QFuture<void> saveShowWordBookMarks(bool show);
    bool getMarkMasteredWords() const;
    QFuture<void> saveMarkMasteredWords(bool mark);
    bool getShowEnglishPhonetic() const;
    QFuture<void> saveShowEnglishPhonetic(bool show);
    // "us" or "uk".
    QString getEnglishPhoneticType() const;
    QFuture<void> saveEnglishPhoneticType(const QString &type);
    // "standard" or "selection".
    QString getWordTapMode() const;
    QFuture<void> saveWordTapMode(const QString &mode);
    bool getAutoPlayWordPronunciation() const;
    QFuture<void> saveAutoPlayWordPronunciation(bool autoPlay);
    bool getHasShownAutoPlayWordPronunciationHint() const;
    QFuture<void> saveHasShownAutoPlayWordPronunciationHint();
    bool getShowExpression() const;
    // The expression types switched off and whether expressions show at all; carried over from
    // the older list of enabled types while the new keys were never saved.
    std::pair<QStringList, bool> getExpressionVisibility() const;
    // Writes the switch, then the disabled types.
    QCoro::Task<void> saveExpressionVisibility(QStringList disabledTypes, bool showExpression);

    // Speech evaluation and generated content.
    double getEvaluationSlack() const;
    QFuture<void> saveEvaluationSlack(double slack);
    SpeechEvaluationDialect getEvaluationDialect() const;
    QFuture<void> saveEvaluationDialect(SpeechEvaluationDialect dialect);
    std::optional<double> getGenerateContentSpeakerIntervalSeconds() const;
    QFuture<void> saveGenerateContentSpeakerIntervalSeconds(double seconds);
    std::optional<double> getGenerateContentSentenceIntervalSeconds() const;
    QFuture<void> saveGenerateContentSentenceIntervalSeconds(double seconds);

    // Per-transcript records: JSON texts produced and read by their callers, handed out unchecked.
    std::optional<QString> getTranscriptLoopSnapshot(qint64 transcriptId) const;
    QFuture<void> saveTranscriptLoopSnapshot(qint64 transcriptId, const QString &json);
    QFuture<void> clearTranscriptLoopSnapshot(qint64 transcriptId);
    QCoro::Task<void> clearAllTranscriptLoopSnapshots();
    // In the order of the key set; keys whose rest is not an integer are skipped.
    QList<qint64> getAllTranscriptIdsWithSnapshots() const;
    std::optional<QString> getTranscriptDisplayOverride(qint64 transcriptId) const;
    QFuture<void> saveTranscriptDisplayOverride(qint64 transcriptId, const QString &json);
    QFuture<void> clearTranscriptDisplayOverride(qint64 transcriptId);
    QCoro::Task<void> clearAllTranscriptDisplayOverrides();

    // Full-screen subtitle positions. Damaged values read as nothing and stay stored.
    std::optional<FullscreenSubtitlePosition>
    getScopedFullscreenSubtitlePosition(const FullscreenSubtitleScope &scope) const;
    QFuture<void> saveScopedFullscreenSubtitlePosition(const FullscreenSubtitleScope &scope,
                                                       const FullscreenSubtitlePosition &position);
    // The older form, a JSON array [x, y], clamped to -1.0-1.0.
    std::optional<std::pair<double, double>>
    getFullscreenSubtitlePosition(qint64 transcriptId) const;
    QFuture<void> clearLegacyFullscreenSubtitlePosition(qint64 transcriptId);

    // The key of a scope's position: the prefix, the user id as a URI component ("local" without
    // a user), "_", the transcript id, "_", the profile.
    static QString subtitlePositionKey(const FullscreenSubtitleScope &scope);

private:
    bool boolOr(const char *key, bool fallback) const;
    double realOr(const char *key, double fallback) const;
    std::optional<double> real(const char *key) const;
    QString textOr(const char *key, const QString &fallback) const;
    QCoro::Task<void> removeAllWithPrefix(QString prefix);

    PreferencesStore &m_preferences;
};

} // namespace velmo
