#include "features/player/services/learning_config_preferences_store.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

LearningConfigStorageGetter learningConfigStorageOver(PreferencesStore &preferences)
{
    return [&preferences] { return LearningConfigStorage(preferences); };
}

QString StoredLearningConfigPreferences::toString() const
{
    return RecordText("StoredLearningConfigPreferences")
        .field("showSpeaker", showSpeaker)
        .field("showSentenceIndex", showSentenceIndex)
        .field("wordFontSize", wordFontSize)
        .field("hasSavedWordFontSize", hasSavedWordFontSize)
        .field("wordTextFamily", wordTextFamily)
        .field("wordFontWeight", wordFontWeight)
        .field("hasSavedWordFontWeight", hasSavedWordFontWeight)
        .field("translateDisplayMode", translateDisplayMode)
        .field("showFurigana", showFurigana)
        .field("showPinyin", showPinyin)
        .field("showRomaji", showRomaji)
        .field("hasSavedShowRomaji", hasSavedShowRomaji)
        .field("showThaiWordSpacing", showThaiWordSpacing)
        .field("showChunk", showChunk)
        .field("showPosTag", showPosTag)
        .field("showWordBookMarks", showWordBookMarks)
        .field("markMasteredWords", markMasteredWords)
        .field("playSpeed", playSpeed)
        .field("persistentPlaySpeed", persistentPlaySpeed)
        .field("playerProgressBarDisplayMode", playerProgressBarDisplayMode)
        .field("sentenceHighlightMode", sentenceHighlightMode)
        .field("hasSavedSentenceHighlightMode", hasSavedSentenceHighlightMode)
        .field("subtitleHighlightColor", subtitleHighlightColor)
        .field("lastCustomSubtitleHighlightColor", lastCustomSubtitleHighlightColor)
        .field("showExpression", showExpression)
        .field("disabledExpressionTypes", disabledExpressionTypes)
        .field("showEnglishPhonetic", showEnglishPhonetic)
        .field("englishPhoneticType", englishPhoneticType)
        .field("wordTapMode", wordTapMode)
        .field("autoPlayWordPronunciation", autoPlayWordPronunciation)
        .field("skipHiddenContent", skipHiddenContent)
        .field("hasShownAutoPlayWordPronunciationHint", hasShownAutoPlayWordPronunciationHint)
        .field("evaluationSlack", evaluationSlack)
        .field("evaluationDialect", evaluationDialect, speechEvaluationDialectCodec())
        .field("rememberLoopProgress", rememberLoopProgress)
        .field("subtitleDisplayMode", subtitleDisplayMode)
        .take();
}

VELMO_RECORD_HASH(StoredLearningConfigPreferences)

LearningConfigPreferencesStore::LearningConfigPreferencesStore(LearningConfigStorageGetter storage)
    : m_storage(std::move(storage))
{}

StoredLearningConfigPreferences LearningConfigPreferencesStore::load() const
{
    const LearningConfigStorage storage = m_storage();
    const auto [disabledExpressionTypes, showExpression] = storage.getExpressionVisibility();
    StoredLearningConfigPreferences stored;
    stored.showSpeaker = storage.getShowSpeaker();
    stored.showSentenceIndex = storage.getShowSentenceIndex();
    stored.wordFontSize = storage.getWordFontSize();
    stored.hasSavedWordFontSize = storage.hasSavedWordFontSize();
    stored.wordTextFamily = storage.getWordTextFamily();
    stored.wordFontWeight = storage.getWordFontWeight();
    stored.hasSavedWordFontWeight = storage.hasSavedWordFontWeight();
    stored.translateDisplayMode = storage.getTranslateDisplayMode();
    stored.showFurigana = storage.getShowFurigana();
    stored.showPinyin = storage.getShowPinyin();
    stored.showRomaji = storage.getShowRomaji();
    stored.hasSavedShowRomaji = storage.hasSavedShowRomaji();
    stored.showThaiWordSpacing = storage.getShowThaiWordSpacing();
    stored.showChunk = storage.getShowChunk();
    stored.showPosTag = storage.getShowPosTag();
    stored.showWordBookMarks = storage.getShowWordBookMarks();
    stored.markMasteredWords = storage.getMarkMasteredWords();
    stored.playSpeed = storage.getPlaySpeed();
    stored.persistentPlaySpeed = storage.getPersistentPlaySpeed();
    stored.playerProgressBarDisplayMode = storage.getPlayerProgressBarDisplayMode();
    stored.sentenceHighlightMode = storage.getSentenceHighlightMode();
    stored.hasSavedSentenceHighlightMode = storage.hasSavedSentenceHighlightMode();
    stored.subtitleHighlightColor = storage.getSubtitleHighlightColor();
    stored.lastCustomSubtitleHighlightColor = storage.getLastCustomSubtitleHighlightColor();
    stored.showExpression = showExpression;
    stored.disabledExpressionTypes = disabledExpressionTypes;
    stored.showEnglishPhonetic = storage.getShowEnglishPhonetic();
    stored.englishPhoneticType = storage.getEnglishPhoneticType();
    stored.wordTapMode = storage.getWordTapMode();
    stored.autoPlayWordPronunciation = storage.getAutoPlayWordPronunciation();
    stored.skipHiddenContent = storage.getSkipHiddenContent();
    stored.hasShownAutoPlayWordPronunciationHint =
        storage.getHasShownAutoPlayWordPronunciationHint();
    stored.evaluationSlack = storage.getEvaluationSlack();
    stored.evaluationDialect = storage.getEvaluationDialect();
    stored.rememberLoopProgress = storage.getRememberLoopProgress();
    stored.subtitleDisplayMode = storage.getSubtitleDisplayMode();
    return stored;
}

std::optional<QString>
LearningConfigPreferencesStore::getWordTextFamilyForLanguage(const QString &language) const
{
    const QMap<QString, QString> families = m_storage().getWordTextFamilyByLanguage();
    const auto found = families.constFind(language);
    if (found == families.cend())
        return std::nullopt;
    return *found;
}

QFuture<void> LearningConfigPreferencesStore::saveWordTextFamilyForLanguage(const QString &language,
                                                                            const QString &fontId)
{
    return m_storage().saveWordTextFamilyForLanguage(language, fontId);
}

QCoro::Task<void>
LearningConfigPreferencesStore::saveExpressionVisibility(QStringList disabledTypes,
                                                         bool showExpression)
{
    // The storage keeps the preferences store, not itself, across its waits.
    return m_storage().saveExpressionVisibility(std::move(disabledTypes), showExpression);
}

QFuture<void> LearningConfigPreferencesStore::saveSubtitleHighlightColor(const QString &color)
{
    return m_storage().saveSubtitleHighlightColor(color);
}

QFuture<void> LearningConfigPreferencesStore::savePersistentPlaySpeed(std::optional<double> speed)
{
    return m_storage().savePersistentPlaySpeed(speed);
}

QFuture<void> LearningConfigPreferencesStore::saveShowSpeaker(bool show)
{
    return m_storage().saveShowSpeaker(show);
}
QFuture<void> LearningConfigPreferencesStore::saveShowSentenceIndex(bool show)
{
    return m_storage().saveShowSentenceIndex(show);
}
QFuture<void> LearningConfigPreferencesStore::saveWordFontSize(double size)
{
    return m_storage().saveWordFontSize(size);
}
QFuture<void> LearningConfigPreferencesStore::saveWordTextFamily(const QString &fontId)
{
    return m_storage().saveWordTextFamily(fontId);
}
QFuture<void> LearningConfigPreferencesStore::saveWordFontWeight(qint64 weight)
{
    return m_storage().saveWordFontWeight(weight);
}
QFuture<void> LearningConfigPreferencesStore::saveTranslateDisplayMode(const QString &mode)
{
    return m_storage().saveTranslateDisplayMode(mode);
}
QFuture<void> LearningConfigPreferencesStore::saveSubtitleDisplayMode(const QString &mode)
{
    return m_storage().saveSubtitleDisplayMode(mode);
}
QFuture<void> LearningConfigPreferencesStore::saveShowFurigana(bool show)
{
    return m_storage().saveShowFurigana(show);
}
QFuture<void> LearningConfigPreferencesStore::saveShowPinyin(bool show)
{
    return m_storage().saveShowPinyin(show);
}
QFuture<void> LearningConfigPreferencesStore::saveShowRomaji(bool show)
{
    return m_storage().saveShowRomaji(show);
}
QFuture<void> LearningConfigPreferencesStore::saveShowThaiWordSpacing(bool show)
{
    return m_storage().saveShowThaiWordSpacing(show);
}
QFuture<void> LearningConfigPreferencesStore::saveShowChunk(bool show)
{
    return m_storage().saveShowChunk(show);
}
QFuture<void> LearningConfigPreferencesStore::saveShowPosTag(bool show)
{
    return m_storage().saveShowPosTag(show);
}
QFuture<void> LearningConfigPreferencesStore::saveShowWordBookMarks(bool show)
{
    return m_storage().saveShowWordBookMarks(show);
}
QFuture<void> LearningConfigPreferencesStore::saveMarkMasteredWords(bool mark)
{
    return m_storage().saveMarkMasteredWords(mark);
}
QFuture<void> LearningConfigPreferencesStore::savePlaySpeed(double speed)
{
    return m_storage().savePlaySpeed(speed);
}
QFuture<void> LearningConfigPreferencesStore::saveSentenceHighlightMode(const QString &mode)
{
    return m_storage().saveSentenceHighlightMode(mode);
}
QFuture<void> LearningConfigPreferencesStore::saveShowEnglishPhonetic(bool show)
{
    return m_storage().saveShowEnglishPhonetic(show);
}
QFuture<void> LearningConfigPreferencesStore::saveEnglishPhoneticType(const QString &type)
{
    return m_storage().saveEnglishPhoneticType(type);
}
QFuture<void> LearningConfigPreferencesStore::saveWordTapMode(const QString &mode)
{
    return m_storage().saveWordTapMode(mode);
}
QFuture<void> LearningConfigPreferencesStore::saveAutoPlayWordPronunciation(bool autoPlay)
{
    return m_storage().saveAutoPlayWordPronunciation(autoPlay);
}
QFuture<void> LearningConfigPreferencesStore::saveSkipHiddenContent(bool skip)
{
    return m_storage().saveSkipHiddenContent(skip);
}
QFuture<void> LearningConfigPreferencesStore::saveHasShownAutoPlayWordPronunciationHint()
{
    return m_storage().saveHasShownAutoPlayWordPronunciationHint();
}
QFuture<void> LearningConfigPreferencesStore::saveEvaluationSlack(double slack)
{
    return m_storage().saveEvaluationSlack(slack);
}
QFuture<void> LearningConfigPreferencesStore::saveEvaluationDialect(SpeechEvaluationDialect dialect)
{
    return m_storage().saveEvaluationDialect(dialect);
}
QFuture<void> LearningConfigPreferencesStore::saveRememberLoopProgress(bool remember)
{
    return m_storage().saveRememberLoopProgress(remember);
}

} // namespace velmo
