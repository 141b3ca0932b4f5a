#pragma once

// The learning configuration holder's one way to its global preferences: a load of every value at
// once and one writer per setting, over LearningConfigStorage, which knows the keys, defaults and
// the values carried over from older versions. The store keeps nothing: every operation asks its
// getter for a fresh storage over the one preferences store. Writes go straight to the store (no
// debounce) and complete once written; reads never fail.

#include "shared/models/practice/speech_evaluation_dialect.h"
#include "shared/storage/learning_config_storage.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

// Gives a new LearningConfigStorage over the preferences store for each use.
using LearningConfigStorageGetter = std::function<LearningConfigStorage()>;

// A getter over a preferences store that outlives every store built on it.
LearningConfigStorageGetter learningConfigStorageOver(PreferencesStore &preferences);

// Every global learning preference as stored, defaults and carried-over values applied. Texts
// are kept as stored; the holder maps unknown ones to its own fall-backs. The `hasSaved` flags
// tell a user's own choice from a default.
struct StoredLearningConfigPreferences
{
    bool showSpeaker = false;
    bool showSentenceIndex = false;
    double wordFontSize = 18;
    bool hasSavedWordFontSize = false;
    // A font id of the catalog.
    QString wordTextFamily = QStringLiteral("System");
    qint64 wordFontWeight = 700;
    bool hasSavedWordFontWeight = false;
    QString translateDisplayMode = QStringLiteral("show");
    bool showFurigana = true;
    bool showPinyin = true;
    bool showRomaji = false;
    bool hasSavedShowRomaji = false;
    bool showThaiWordSpacing = true;
    bool showChunk = true;
    bool showPosTag = true;
    bool showWordBookMarks = true;
    bool markMasteredWords = false;
    double playSpeed = 1;
    std::optional<double> persistentPlaySpeed{};
    QString playerProgressBarDisplayMode = QStringLiteral("compact");
    QString sentenceHighlightMode = QStringLiteral("focus");
    bool hasSavedSentenceHighlightMode = false;
    QString subtitleHighlightColor = QStringLiteral("theme");
    std::optional<QString> lastCustomSubtitleHighlightColor{};
    bool showExpression = true;
    QStringList disabledExpressionTypes{};
    bool showEnglishPhonetic = false;
    QString englishPhoneticType = QStringLiteral("us");
    QString wordTapMode = QStringLiteral("standard");
    bool autoPlayWordPronunciation = true;
    bool skipHiddenContent = false;
    bool hasShownAutoPlayWordPronunciationHint = false;
    double evaluationSlack = 0;
    SpeechEvaluationDialect evaluationDialect = SpeechEvaluationDialect::unspecified;
    bool rememberLoopProgress = true;
    QString subtitleDisplayMode = QStringLiteral("show");

    bool operator==(const StoredLearningConfigPreferences &) const = default;
    QString toString() const;
};

size_t qHash(const StoredLearningConfigPreferences &record, size_t seed = 0) noexcept;

class LearningConfigPreferencesStore
{
public:
    explicit LearningConfigPreferencesStore(LearningConfigStorageGetter storage);

    StoredLearningConfigPreferences load() const;

    // The font remembered for a content language, if any.
    std::optional<QString> getWordTextFamilyForLanguage(const QString &language) const;
    // Nothing for an empty language; otherwise sets the language's entry of the whole map.
    QFuture<void> saveWordTextFamilyForLanguage(const QString &language, const QString &fontId);
    // The switch, then the disabled types.
    QCoro::Task<void> saveExpressionVisibility(QStringList disabledTypes, bool showExpression);
    // A "#" and six hexadecimal digits is also kept as the last custom colour.
    QFuture<void> saveSubtitleHighlightColor(const QString &color);
    // Nothing removes the key.
    QFuture<void> savePersistentPlaySpeed(std::optional<double> speed);

    QFuture<void> saveShowSpeaker(bool show);
    QFuture<void> saveShowSentenceIndex(bool show);
    QFuture<void> saveWordFontSize(double size);
    QFuture<void> saveWordTextFamily(const QString &fontId);
    QFuture<void> saveWordFontWeight(qint64 weight);
    QFuture<void> saveTranslateDisplayMode(const QString &mode);
    // Writes the current key only; the older switch is left as it is.
    QFuture<void> saveSubtitleDisplayMode(const QString &mode);
    QFuture<void> saveShowFurigana(bool show);
    QFuture<void> saveShowPinyin(bool show);
    QFuture<void> saveShowRomaji(bool show);
    QFuture<void> saveShowThaiWordSpacing(bool show);
    QFuture<void> saveShowChunk(bool show);
    QFuture<void> saveShowPosTag(bool show);
    QFuture<void> saveShowWordBookMarks(bool show);
    QFuture<void> saveMarkMasteredWords(bool mark);
    QFuture<void> savePlaySpeed(double speed);
    QFuture<void> saveSentenceHighlightMode(const QString &mode);
    QFuture<void> saveShowEnglishPhonetic(bool show);
    QFuture<void> saveEnglishPhoneticType(const QString &type);
    QFuture<void> saveWordTapMode(const QString &mode);
    QFuture<void> saveAutoPlayWordPronunciation(bool autoPlay);
    QFuture<void> saveSkipHiddenContent(bool skip);
    // Writes true.
    QFuture<void> saveHasShownAutoPlayWordPronunciationHint();
    QFuture<void> saveEvaluationSlack(double slack);
    QFuture<void> saveEvaluationDialect(SpeechEvaluationDialect dialect);
    QFuture<void> saveRememberLoopProgress(bool remember);

private:
    LearningConfigStorageGetter m_storage;
};

} // namespace velmo
