#include "features/player/models/learning_config_state.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

bool beginsIn(const Sentence &sentence, const TranscriptSegment &segment)
{
    return sentence.beginTime >= segment.beginTime && sentence.beginTime < segment.endTime;
}

bool inRange(const HiddenContentRange &range, double milliseconds)
{
    return range.begin <= milliseconds && milliseconds < range.end;
}

} // namespace

ExpressionTypeSet::ExpressionTypeSet(std::initializer_list<QString> names)
{
    for (const QString &name : names) {
        if (!m_names.contains(name))
            m_names.append(name);
    }
}

ExpressionTypeSet::ExpressionTypeSet(const QStringList &names)
{
    for (const QString &name : names) {
        if (!m_names.contains(name))
            m_names.append(name);
    }
}

ExpressionTypeSet ExpressionTypeSet::with(const QString &name) const
{
    ExpressionTypeSet next = *this;
    if (!next.m_names.contains(name))
        next.m_names.append(name);
    return next;
}

ExpressionTypeSet ExpressionTypeSet::without(const QString &name) const
{
    ExpressionTypeSet next = *this;
    next.m_names.removeAll(name);
    return next;
}

bool ExpressionTypeSet::operator==(const ExpressionTypeSet &other) const
{
    // Names are unique, so equal sizes and every name found in the other set mean equal sets.
    if (m_names.size() != other.m_names.size())
        return false;
    return std::all_of(m_names.cbegin(), m_names.cend(),
                       [&other](const QString &name) { return other.m_names.contains(name); });
}

QString ExpressionTypeSet::toString() const
{
    return QLatin1Char('{') + m_names.join(QStringLiteral(", ")) + QLatin1Char('}');
}

size_t qHash(const ExpressionTypeSet &set, size_t seed) noexcept
{
    size_t sum = 0;
    for (const QString &name : set.names())
        sum += qHash(name);
    return qHashMulti(seed, sum, set.size());
}

QString SubtitleAlignment::toString() const
{
    return RecordText("SubtitleAlignment").field("x", x).field("y", y).take();
}

VELMO_RECORD_HASH(SubtitleAlignment)

LearningConfigState LearningConfigState::copyWith(const LearningConfigChanges &changes) const
{
    LearningConfigState next = *this;
    if (changes.playLoopMode)
        next.playLoopMode = *changes.playLoopMode;
    if (changes.basePlayLoopMode)
        next.basePlayLoopMode = *changes.basePlayLoopMode;
    if (changes.singleSentenceIndex.isGiven())
        next.singleSentenceIndex = changes.singleSentenceIndex.value();
    if (changes.singleSentenceLoopTargetCount.isGiven())
        next.singleSentenceLoopTargetCount = changes.singleSentenceLoopTargetCount.value();
    if (changes.singleSentenceLoopPlayedCount)
        next.singleSentenceLoopPlayedCount = *changes.singleSentenceLoopPlayedCount;
    if (changes.singleSentenceLoopIntervalSeconds)
        next.singleSentenceLoopIntervalSeconds = *changes.singleSentenceLoopIntervalSeconds;
    if (changes.singleSentenceLoopIntervalRemainingSeconds.isGiven())
        next.singleSentenceLoopIntervalRemainingSeconds =
            changes.singleSentenceLoopIntervalRemainingSeconds.value();
    if (changes.fullLoopTargetCount.isGiven())
        next.fullLoopTargetCount = changes.fullLoopTargetCount.value();
    if (changes.fullLoopPlayedCount)
        next.fullLoopPlayedCount = *changes.fullLoopPlayedCount;
    if (changes.abLoopBeginSentenceId.isGiven())
        next.abLoopBeginSentenceId = changes.abLoopBeginSentenceId.value();
    if (changes.abLoopEndSentenceId.isGiven())
        next.abLoopEndSentenceId = changes.abLoopEndSentenceId.value();
    if (changes.abLoopBeginTimeMs.isGiven())
        next.abLoopBeginTimeMs = changes.abLoopBeginTimeMs.value();
    if (changes.abLoopEndTimeMs.isGiven())
        next.abLoopEndTimeMs = changes.abLoopEndTimeMs.value();
    if (changes.abLoopTargetCount.isGiven())
        next.abLoopTargetCount = changes.abLoopTargetCount.value();
    if (changes.abLoopPlayedCount)
        next.abLoopPlayedCount = *changes.abLoopPlayedCount;
    if (changes.currentSentenceIndex.isGiven())
        next.currentSentenceIndex = changes.currentSentenceIndex.value();
    if (changes.lastScrolledIndex)
        next.lastScrolledIndex = *changes.lastScrolledIndex;
    if (changes.isSegmentMode)
        next.isSegmentMode = *changes.isSegmentMode;
    if (changes.currentSegment.isGiven())
        next.currentSegment = changes.currentSegment.value();
    if (changes.playSpeed)
        next.playSpeed = *changes.playSpeed;
    if (changes.persistentPlaySpeed.isGiven())
        next.persistentPlaySpeed = changes.persistentPlaySpeed.value();
    if (changes.subtitleDisplayMode)
        next.subtitleDisplayMode = *changes.subtitleDisplayMode;
    if (changes.translateDisplayMode)
        next.translateDisplayMode = *changes.translateDisplayMode;
    if (changes.defaultSubtitleDisplayMode)
        next.defaultSubtitleDisplayMode = *changes.defaultSubtitleDisplayMode;
    if (changes.defaultTranslateDisplayMode)
        next.defaultTranslateDisplayMode = *changes.defaultTranslateDisplayMode;
    if (changes.itemScrollController.isGiven())
        next.itemScrollController = changes.itemScrollController.value().value_or(nullptr);
    if (changes.autoScroll)
        next.autoScroll = *changes.autoScroll;
    if (changes.showSpeaker)
        next.showSpeaker = *changes.showSpeaker;
    if (changes.showSentenceIndex)
        next.showSentenceIndex = *changes.showSentenceIndex;
    if (changes.isPracticeTabActive)
        next.isPracticeTabActive = *changes.isPracticeTabActive;
    if (changes.practiceStep.isGiven())
        next.practiceStep = changes.practiceStep.value();
    if (changes.wordFontSize)
        next.wordFontSize = *changes.wordFontSize;
    if (changes.wordTextFamily)
        next.wordTextFamily = *changes.wordTextFamily;
    if (changes.wordFontWeight)
        next.wordFontWeight = *changes.wordFontWeight;
    if (changes.contentLanguage)
        next.contentLanguage = *changes.contentLanguage;
    if (changes.subtitleMaskSession)
        next.subtitleMaskSession = *changes.subtitleMaskSession;
    if (changes.fullscreenSubtitleAlignment)
        next.fullscreenSubtitleAlignment = *changes.fullscreenSubtitleAlignment;
    if (changes.fullscreenSubtitleScope.isGiven())
        next.fullscreenSubtitleScope = changes.fullscreenSubtitleScope.value();
    if (changes.subtitleMaskOpacity)
        next.subtitleMaskOpacity = *changes.subtitleMaskOpacity;
    if (changes.hiddenSubtitleBlurSigma)
        next.hiddenSubtitleBlurSigma = *changes.hiddenSubtitleBlurSigma;
    if (changes.showFurigana)
        next.showFurigana = *changes.showFurigana;
    if (changes.showPinyin)
        next.showPinyin = *changes.showPinyin;
    if (changes.showRomaji)
        next.showRomaji = *changes.showRomaji;
    if (changes.showThaiWordSpacing)
        next.showThaiWordSpacing = *changes.showThaiWordSpacing;
    if (changes.showChunk)
        next.showChunk = *changes.showChunk;
    if (changes.showPosTag)
        next.showPosTag = *changes.showPosTag;
    if (changes.showWordBookMarks)
        next.showWordBookMarks = *changes.showWordBookMarks;
    if (changes.markMasteredWords)
        next.markMasteredWords = *changes.markMasteredWords;
    if (changes.playerProgressBarDisplayMode)
        next.playerProgressBarDisplayMode = *changes.playerProgressBarDisplayMode;
    if (changes.sentenceHighlightMode)
        next.sentenceHighlightMode = *changes.sentenceHighlightMode;
    if (changes.subtitleHighlightColor)
        next.subtitleHighlightColor = *changes.subtitleHighlightColor;
    if (changes.lastCustomSubtitleHighlightColor.isGiven())
        next.lastCustomSubtitleHighlightColor = changes.lastCustomSubtitleHighlightColor.value();
    if (changes.showExpression)
        next.showExpression = *changes.showExpression;
    if (changes.disabledExpressionTypes)
        next.disabledExpressionTypes = *changes.disabledExpressionTypes;
    if (changes.showEnglishPhonetic)
        next.showEnglishPhonetic = *changes.showEnglishPhonetic;
    if (changes.englishPhoneticType)
        next.englishPhoneticType = *changes.englishPhoneticType;
    if (changes.wordTapMode)
        next.wordTapMode = *changes.wordTapMode;
    if (changes.autoPlayWordPronunciation)
        next.autoPlayWordPronunciation = *changes.autoPlayWordPronunciation;
    if (changes.skipHiddenContent)
        next.skipHiddenContent = *changes.skipHiddenContent;
    if (changes.playThroughHiddenRangeId.isGiven())
        next.playThroughHiddenRangeId = changes.playThroughHiddenRangeId.value();
    if (changes.hasShownAutoPlayWordPronunciationHint)
        next.hasShownAutoPlayWordPronunciationHint = *changes.hasShownAutoPlayWordPronunciationHint;
    if (changes.evaluationSlack)
        next.evaluationSlack = *changes.evaluationSlack;
    if (changes.evaluationDialect)
        next.evaluationDialect = *changes.evaluationDialect;
    if (changes.rememberLoopProgress)
        next.rememberLoopProgress = *changes.rememberLoopProgress;
    return next;
}

PlayLoopMode LearningConfigState::loopRangeMode() const
{
    return playLoopMode == PlayLoopMode::singleSentence ? basePlayLoopMode : playLoopMode;
}

QList<Sentence> LearningConfigState::segmentSentences(const QList<Sentence> &sentences) const
{
    const bool inSegment = isSegmentMode && currentSegment.has_value();
    const bool inAbRange = loopRangeMode() == PlayLoopMode::abLoop &&
                           abLoopBeginSentenceId.has_value() && abLoopEndSentenceId.has_value();
    if (!inSegment && !inAbRange)
        return sentences;

    QList<Sentence> base;
    if (inSegment) {
        for (const Sentence &sentence : sentences) {
            if (beginsIn(sentence, *currentSegment))
                base.append(sentence);
        }
    } else {
        base = sentences;
    }
    if (!inAbRange)
        return base;

    const auto byId = [&base](qint64 id) {
        return std::find_if(base.cbegin(), base.cend(),
                            [id](const Sentence &sentence) { return sentence.id == id; });
    };
    const auto first = byId(*abLoopBeginSentenceId);
    const auto last = byId(*abLoopEndSentenceId);
    QList<Sentence> narrowed;
    if (first != base.cend() && last != base.cend()) {
        const double from = first->beginTime;
        const double to = last->beginTime;
        for (const Sentence &sentence : base) {
            if (sentence.beginTime >= from && sentence.beginTime <= to)
                narrowed.append(sentence);
        }
    } else {
        for (const Sentence &sentence : base) {
            if (sentence.id >= *abLoopBeginSentenceId && sentence.id <= *abLoopEndSentenceId)
                narrowed.append(sentence);
        }
    }
    return narrowed;
}

QString LearningConfigState::wordTextFamilyValue(const FontCatalog &catalog) const
{
    const std::optional<FontDefinition> font = catalog.byId(wordTextFamily);
    return font ? font->family : QString();
}

std::optional<double> LearningConfigState::sentenceBeginMs(std::optional<int> index,
                                                           const QList<Sentence> &sentences)
{
    if (!index || *index < 0 || *index >= sentences.size())
        return std::nullopt;
    return sentences.at(*index).beginTime;
}

std::optional<double> LearningConfigState::practiceWatchEntirelyHiddenSegmentBeginMs(
    const QList<HiddenContentRange> &ranges, const QList<Sentence> &sentences) const
{
    if (!isPracticeTabActive || !currentSegment || ranges.isEmpty())
        return std::nullopt;
    if (practiceStep != PracticeProgressStep::watchWithoutSubtitle &&
        practiceStep != PracticeProgressStep::watchWithSubtitle)
        return std::nullopt;
    std::optional<double> firstBegin;
    for (const Sentence &sentence : sentences) {
        if (!beginsIn(sentence, *currentSegment))
            continue;
        const double begin = static_cast<double>(std::llround(sentence.beginTime));
        const bool hidden =
            std::any_of(ranges.cbegin(), ranges.cend(),
                        [begin](const HiddenContentRange &range) { return inRange(range, begin); });
        if (!hidden)
            return std::nullopt;
        if (!firstBegin)
            firstBegin = sentence.beginTime;
    }
    return firstBegin;
}

std::optional<HiddenContentRange>
LearningConfigState::playThroughHiddenRange(const QList<HiddenContentRange> &ranges,
                                            const QList<Sentence> &sentences) const
{
    if (ranges.isEmpty())
        return std::nullopt;
    if (playThroughHiddenRangeId) {
        for (const HiddenContentRange &range : ranges) {
            if (range.id == *playThroughHiddenRangeId)
                return range;
        }
    }
    std::optional<double> start;
    switch (playLoopMode) {
    case PlayLoopMode::singleSentence:
        start = sentenceBeginMs(singleSentenceIndex, sentences);
        break;
    case PlayLoopMode::abLoop:
        start = abLoopBeginTimeMs;
        break;
    case PlayLoopMode::segment:
        if (currentSegment)
            start = currentSegment->beginTime;
        break;
    case PlayLoopMode::none:
    case PlayLoopMode::full:
        break;
    }
    if (!start)
        start = practiceWatchEntirelyHiddenSegmentBeginMs(ranges, sentences);
    if (!start)
        return std::nullopt;
    for (const HiddenContentRange &range : ranges) {
        if (inRange(range, *start))
            return range;
    }
    return std::nullopt;
}

QString LearningConfigState::toString() const
{
    return RecordText("LearningConfigState")
        .field("playLoopMode", playLoopMode, playLoopModeCodec())
        .field("basePlayLoopMode", basePlayLoopMode, playLoopModeCodec())
        .field("singleSentenceIndex", singleSentenceIndex)
        .field("singleSentenceLoopTargetCount", singleSentenceLoopTargetCount)
        .field("singleSentenceLoopPlayedCount", singleSentenceLoopPlayedCount)
        .field("singleSentenceLoopIntervalSeconds", singleSentenceLoopIntervalSeconds)
        .field("singleSentenceLoopIntervalRemainingSeconds",
               singleSentenceLoopIntervalRemainingSeconds)
        .field("fullLoopTargetCount", fullLoopTargetCount)
        .field("fullLoopPlayedCount", fullLoopPlayedCount)
        .field("abLoopBeginSentenceId", abLoopBeginSentenceId)
        .field("abLoopEndSentenceId", abLoopEndSentenceId)
        .field("abLoopBeginTimeMs", abLoopBeginTimeMs)
        .field("abLoopEndTimeMs", abLoopEndTimeMs)
        .field("abLoopTargetCount", abLoopTargetCount)
        .field("abLoopPlayedCount", abLoopPlayedCount)
        .field("currentSentenceIndex", currentSentenceIndex)
        .field("lastScrolledIndex", lastScrolledIndex)
        .field("isSegmentMode", isSegmentMode)
        .field("currentSegment", currentSegment)
        .field("playSpeed", playSpeed)
        .field("persistentPlaySpeed", persistentPlaySpeed)
        .field("subtitleDisplayMode", subtitleDisplayMode, subtitleDisplayModeCodec())
        .field("translateDisplayMode", translateDisplayMode, translateDisplayModeCodec())
        .field("defaultSubtitleDisplayMode", defaultSubtitleDisplayMode, subtitleDisplayModeCodec())
        .field("defaultTranslateDisplayMode", defaultTranslateDisplayMode,
               translateDisplayModeCodec())
        .field("itemScrollController",
               itemScrollController ? QStringLiteral("attached") : QStringLiteral("null"))
        .field("autoScroll", autoScroll)
        .field("showSpeaker", showSpeaker)
        .field("showSentenceIndex", showSentenceIndex)
        .field("isPracticeTabActive", isPracticeTabActive)
        .field("practiceStep", practiceStep, practiceProgressStepCodec())
        .field("wordFontSize", wordFontSize)
        .field("wordTextFamily", wordTextFamily)
        .field("wordFontWeight", wordFontWeight)
        .field("contentLanguage", contentLanguage)
        .field("subtitleMaskSession", subtitleMaskSession)
        .field("fullscreenSubtitleAlignment", fullscreenSubtitleAlignment)
        .field("fullscreenSubtitleScope",
               fullscreenSubtitleScope
                   ? RecordText("FullscreenSubtitleScope")
                         .field("profile", fullscreenSubtitleScope->profile)
                         .field("transcriptId", fullscreenSubtitleScope->transcriptId)
                         .field("userId", fullscreenSubtitleScope->userId)
                         .take()
                   : QStringLiteral("null"))
        .field("subtitleMaskOpacity", subtitleMaskOpacity)
        .field("hiddenSubtitleBlurSigma", hiddenSubtitleBlurSigma)
        .field("showFurigana", showFurigana)
        .field("showPinyin", showPinyin)
        .field("showRomaji", showRomaji)
        .field("showThaiWordSpacing", showThaiWordSpacing)
        .field("showChunk", showChunk)
        .field("showPosTag", showPosTag)
        .field("showWordBookMarks", showWordBookMarks)
        .field("markMasteredWords", markMasteredWords)
        .field("playerProgressBarDisplayMode", playerProgressBarDisplayMode,
               playerProgressBarDisplayModeCodec())
        .field("sentenceHighlightMode", sentenceHighlightMode, sentenceHighlightModeCodec())
        .field("subtitleHighlightColor", subtitleHighlightColor)
        .field("lastCustomSubtitleHighlightColor", lastCustomSubtitleHighlightColor)
        .field("showExpression", showExpression)
        .field("disabledExpressionTypes", disabledExpressionTypes)
        .field("showEnglishPhonetic", showEnglishPhonetic)
        .field("englishPhoneticType", englishPhoneticType, englishPhoneticTypeCodec())
        .field("wordTapMode", wordTapMode, wordTapModeCodec())
        .field("autoPlayWordPronunciation", autoPlayWordPronunciation)
        .field("skipHiddenContent", skipHiddenContent)
        .field("playThroughHiddenRangeId", playThroughHiddenRangeId)
        .field("hasShownAutoPlayWordPronunciationHint", hasShownAutoPlayWordPronunciationHint)
        .field("evaluationSlack", evaluationSlack)
        .field("evaluationDialect", evaluationDialect, speechEvaluationDialectCodec())
        .field("rememberLoopProgress", rememberLoopProgress)
        .take();
}

size_t qHash(const LearningConfigState &record, size_t seed) noexcept
{
    return hashValues(
        seed, record.playLoopMode, record.basePlayLoopMode, record.singleSentenceIndex,
        record.singleSentenceLoopTargetCount, record.singleSentenceLoopPlayedCount,
        record.singleSentenceLoopIntervalSeconds, record.singleSentenceLoopIntervalRemainingSeconds,
        record.fullLoopTargetCount, record.fullLoopPlayedCount, record.abLoopBeginSentenceId,
        record.abLoopEndSentenceId, record.abLoopBeginTimeMs, record.abLoopEndTimeMs,
        record.abLoopTargetCount, record.abLoopPlayedCount, record.currentSentenceIndex,
        record.lastScrolledIndex, record.isSegmentMode, record.currentSegment, record.playSpeed,
        record.persistentPlaySpeed, record.subtitleDisplayMode, record.translateDisplayMode,
        record.defaultSubtitleDisplayMode, record.defaultTranslateDisplayMode,
        record.itemScrollController, record.autoScroll, record.showSpeaker,
        record.showSentenceIndex, record.isPracticeTabActive, record.practiceStep,
        record.wordFontSize, record.wordTextFamily, record.wordFontWeight, record.contentLanguage,
        record.subtitleMaskSession, record.fullscreenSubtitleAlignment,
        record.fullscreenSubtitleScope, record.subtitleMaskOpacity, record.hiddenSubtitleBlurSigma,
        record.showFurigana, record.showPinyin, record.showRomaji, record.showThaiWordSpacing,
        record.showChunk, record.showPosTag, record.showWordBookMarks, record.markMasteredWords,
        record.playerProgressBarDisplayMode, record.sentenceHighlightMode,
        record.subtitleHighlightColor, record.lastCustomSubtitleHighlightColor,
        record.showExpression, record.disabledExpressionTypes, record.showEnglishPhonetic,
        record.englishPhoneticType, record.wordTapMode, record.autoPlayWordPronunciation,
        record.skipHiddenContent, record.playThroughHiddenRangeId,
        record.hasShownAutoPlayWordPronunciationHint, record.evaluationSlack,
        record.evaluationDialect, record.rememberLoopProgress);
}

const FontCatalog &builtInFontCatalog()
{
    static const FontCatalog catalog = [] {
        FontDefinition system;
        system.id = QStringLiteral("System");
        system.displayName = QStringLiteral("System");
        system.source = FontDefinition::systemSource();
        for (qint64 weight = 100; weight <= 900; weight += 100)
            system.weights.append(FontWeightFile{weight, std::nullopt});
        FontCatalog built;
        built.fonts = {system};
        return built;
    }();
    return catalog;
}

} // namespace velmo
