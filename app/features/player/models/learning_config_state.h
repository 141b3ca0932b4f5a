#pragma once

// The learning configuration of one player route: loop mode and counts, the current sentence and
// segment, display modes, subtitle font, word annotations, highlight colour and mode, subtitle
// masks, evaluation options and a few remembered hints. The route's holder publishes a whole new
// record on every change and compares it with the last one on every position report, so equality
// compares field by field without allocating.

#include "features/player/models/hidden_content_range.h"
#include "features/player/models/learning_config_enums.h"
#include "features/player/models/subtitle_highlight_color.h"
#include "features/player/models/subtitle_mask_session.h"
#include "shared/models/font/font_catalog.h"
#include "shared/models/practice/speech_evaluation_dialect.h"
#include "shared/models/transcript/practice.h"
#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/storage/learning_config_storage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmo {

class SentenceScrollList;

// The names of the expression types whose highlights are hidden ("phrasal_verb", "collocation",
// "set_phrase", "oral_expression", "chunk", ...), in the order they were added; two sets are equal
// when they hold the same names in any order.
class ExpressionTypeSet
{
public:
    ExpressionTypeSet() = default;
    ExpressionTypeSet(std::initializer_list<QString> names);
    explicit ExpressionTypeSet(const QStringList &names);

    const QStringList &names() const { return m_names; }
    bool contains(const QString &name) const { return m_names.contains(name); }
    qsizetype size() const { return m_names.size(); }
    bool isEmpty() const { return m_names.isEmpty(); }
    // A copy with the name added at the end (unchanged when present), or removed.
    ExpressionTypeSet with(const QString &name) const;
    ExpressionTypeSet without(const QString &name) const;

    bool operator==(const ExpressionTypeSet &other) const;
    QString toString() const;

private:
    QStringList m_names;
};

size_t qHash(const ExpressionTypeSet &set, size_t seed = 0) noexcept;

// Where the full-screen subtitle sits: x from -1 (left) to 1 (right), y from -1 (top) to 1
// (bottom); the default is bottom centre.
struct SubtitleAlignment
{
    double x = 0;
    double y = 1;

    bool operator==(const SubtitleAlignment &) const = default;
    QString toString() const;
};

size_t qHash(const SubtitleAlignment &alignment, size_t seed = 0) noexcept;

// Marks an optional field of LearningConfigChanges as given without a value.
struct AbsentValue
{};
inline constexpr AbsentValue absent{};

// An optional field of LearningConfigChanges: not given (kept), given as absent (cleared), or
// given with a value.
template<typename T>
class OptionalChange
{
public:
    OptionalChange() = default;
    OptionalChange(AbsentValue)
        : m_given(true)
    {}
    template<typename U>
        requires std::is_constructible_v<std::optional<T>, U &&>
    OptionalChange(U &&value)
        : m_given(true)
        , m_value(std::forward<U>(value))
    {}

    bool isGiven() const { return m_given; }
    const std::optional<T> &value() const { return m_value; }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

// The fields a copy changes; a field left out keeps its value. For example
// state.copyWith({.currentSentenceIndex = 3, .currentSegment = absent}).
struct LearningConfigChanges
{
    std::optional<PlayLoopMode> playLoopMode{};
    std::optional<PlayLoopMode> basePlayLoopMode{};
    OptionalChange<int> singleSentenceIndex{};
    OptionalChange<int> singleSentenceLoopTargetCount{};
    std::optional<int> singleSentenceLoopPlayedCount{};
    std::optional<int> singleSentenceLoopIntervalSeconds{};
    OptionalChange<double> singleSentenceLoopIntervalRemainingSeconds{};
    OptionalChange<int> fullLoopTargetCount{};
    std::optional<int> fullLoopPlayedCount{};
    OptionalChange<qint64> abLoopBeginSentenceId{};
    OptionalChange<qint64> abLoopEndSentenceId{};
    OptionalChange<double> abLoopBeginTimeMs{};
    OptionalChange<double> abLoopEndTimeMs{};
    OptionalChange<int> abLoopTargetCount{};
    std::optional<int> abLoopPlayedCount{};
    OptionalChange<int> currentSentenceIndex{};
    std::optional<int> lastScrolledIndex{};
    std::optional<bool> isSegmentMode{};
    OptionalChange<TranscriptSegment> currentSegment{};
    std::optional<double> playSpeed{};
    OptionalChange<double> persistentPlaySpeed{};
    std::optional<LearningConfigSubtitleDisplayMode> subtitleDisplayMode{};
    std::optional<LearningConfigTranslateDisplayMode> translateDisplayMode{};
    std::optional<LearningConfigSubtitleDisplayMode> defaultSubtitleDisplayMode{};
    std::optional<LearningConfigTranslateDisplayMode> defaultTranslateDisplayMode{};
    OptionalChange<SentenceScrollList *> itemScrollController{};
    std::optional<bool> autoScroll{};
    std::optional<bool> showSpeaker{};
    std::optional<bool> showSentenceIndex{};
    std::optional<bool> isPracticeTabActive{};
    OptionalChange<PracticeProgressStep> practiceStep{};
    std::optional<double> wordFontSize{};
    std::optional<QString> wordTextFamily{};
    std::optional<int> wordFontWeight{};
    std::optional<QString> contentLanguage{};
    std::optional<SubtitleMaskSession> subtitleMaskSession{};
    std::optional<SubtitleAlignment> fullscreenSubtitleAlignment{};
    OptionalChange<FullscreenSubtitleScope> fullscreenSubtitleScope{};
    std::optional<double> subtitleMaskOpacity{};
    std::optional<double> hiddenSubtitleBlurSigma{};
    std::optional<bool> showFurigana{};
    std::optional<bool> showPinyin{};
    std::optional<bool> showRomaji{};
    std::optional<bool> showThaiWordSpacing{};
    std::optional<bool> showChunk{};
    std::optional<bool> showPosTag{};
    std::optional<bool> showWordBookMarks{};
    std::optional<bool> markMasteredWords{};
    std::optional<PlayerProgressBarDisplayMode> playerProgressBarDisplayMode{};
    std::optional<SentenceHighlightMode> sentenceHighlightMode{};
    std::optional<SubtitleHighlightColor> subtitleHighlightColor{};
    OptionalChange<SubtitleHighlightColor> lastCustomSubtitleHighlightColor{};
    std::optional<bool> showExpression{};
    std::optional<ExpressionTypeSet> disabledExpressionTypes{};
    std::optional<bool> showEnglishPhonetic{};
    std::optional<EnglishPhoneticType> englishPhoneticType{};
    std::optional<WordTapMode> wordTapMode{};
    std::optional<bool> autoPlayWordPronunciation{};
    std::optional<bool> skipHiddenContent{};
    OptionalChange<qint64> playThroughHiddenRangeId{};
    std::optional<bool> hasShownAutoPlayWordPronunciationHint{};
    std::optional<double> evaluationSlack{};
    std::optional<SpeechEvaluationDialect> evaluationDialect{};
    std::optional<bool> rememberLoopProgress{};
};

struct LearningConfigState
{
    PlayLoopMode playLoopMode = PlayLoopMode::none;
    PlayLoopMode basePlayLoopMode = PlayLoopMode::none;
    std::optional<int> singleSentenceIndex;
    std::optional<int> singleSentenceLoopTargetCount;
    int singleSentenceLoopPlayedCount = 0;
    int singleSentenceLoopIntervalSeconds = 0;
    std::optional<double> singleSentenceLoopIntervalRemainingSeconds;
    std::optional<int> fullLoopTargetCount;
    int fullLoopPlayedCount = 0;
    std::optional<qint64> abLoopBeginSentenceId;
    std::optional<qint64> abLoopEndSentenceId;
    std::optional<double> abLoopBeginTimeMs;
    std::optional<double> abLoopEndTimeMs;
    std::optional<int> abLoopTargetCount;
    int abLoopPlayedCount = 0;
    std::optional<int> currentSentenceIndex;
    int lastScrolledIndex = -1;
    bool isSegmentMode = false;
    std::optional<TranscriptSegment> currentSegment;
    double playSpeed = 1.0;
    std::optional<double> persistentPlaySpeed;
    LearningConfigSubtitleDisplayMode subtitleDisplayMode = LearningConfigSubtitleDisplayMode::show;
    LearningConfigTranslateDisplayMode translateDisplayMode =
        LearningConfigTranslateDisplayMode::show;
    LearningConfigSubtitleDisplayMode defaultSubtitleDisplayMode =
        LearningConfigSubtitleDisplayMode::show;
    LearningConfigTranslateDisplayMode defaultTranslateDisplayMode =
        LearningConfigTranslateDisplayMode::show;
    SentenceScrollList *itemScrollController = nullptr;
    bool autoScroll = true;
    bool showSpeaker = false;
    bool showSentenceIndex = false;
    bool isPracticeTabActive = false;
    std::optional<PracticeProgressStep> practiceStep;
    double wordFontSize = 18.0;
    QString wordTextFamily = QStringLiteral("System");
    int wordFontWeight = 700;
    QString contentLanguage;
    SubtitleMaskSession subtitleMaskSession;
    SubtitleAlignment fullscreenSubtitleAlignment;
    std::optional<FullscreenSubtitleScope> fullscreenSubtitleScope;
    double subtitleMaskOpacity = 0.9;
    double hiddenSubtitleBlurSigma = 3.0;
    bool showFurigana = true;
    bool showPinyin = true;
    bool showRomaji = false;
    bool showThaiWordSpacing = false;
    bool showChunk = true;
    bool showPosTag = true;
    bool showWordBookMarks = true;
    bool markMasteredWords = false;
    PlayerProgressBarDisplayMode playerProgressBarDisplayMode = PlayerProgressBarDisplayMode::full;
    SentenceHighlightMode sentenceHighlightMode = SentenceHighlightMode::focus;
    SubtitleHighlightColor subtitleHighlightColor;
    std::optional<SubtitleHighlightColor> lastCustomSubtitleHighlightColor;
    bool showExpression = true;
    ExpressionTypeSet disabledExpressionTypes;
    bool showEnglishPhonetic = false;
    EnglishPhoneticType englishPhoneticType = EnglishPhoneticType::us;
    WordTapMode wordTapMode = WordTapMode::standard;
    bool autoPlayWordPronunciation = true;
    bool skipHiddenContent = false;
    std::optional<qint64> playThroughHiddenRangeId;
    bool hasShownAutoPlayWordPronunciationHint = false;
    double evaluationSlack = 0.0;
    SpeechEvaluationDialect evaluationDialect = SpeechEvaluationDialect::unspecified;
    bool rememberLoopProgress = true;

    LearningConfigState copyWith(const LearningConfigChanges &changes) const;

    // The loop picker's range mode: the base mode under a single-sentence loop, else the mode.
    PlayLoopMode loopRangeMode() const;
    // The sentences playback is confined to: those beginning in the current segment in segment
    // mode, narrowed to the A-B range under an A-B range mode. A list nothing narrowed is handed
    // back as it came (the same shared list).
    QList<Sentence> segmentSentences(const QList<Sentence> &sentences) const;
    // The family of the catalog font whose id is wordTextFamily; empty when there is none.
    QString wordTextFamilyValue(const FontCatalog &catalog) const;
    // The hidden range playback may play through: the one chosen by id, else the one around the
    // loop's start, else the one around an entirely hidden practice segment's start.
    std::optional<HiddenContentRange>
    playThroughHiddenRange(const QList<HiddenContentRange> &ranges,
                           const QList<Sentence> &sentences) const;
    // The first sentence's begin of the current segment while a watch step of practice runs and
    // every sentence of the segment is hidden.
    std::optional<double>
    practiceWatchEntirelyHiddenSegmentBeginMs(const QList<HiddenContentRange> &ranges,
                                              const QList<Sentence> &sentences) const;
    // The begin of the sentence at the index, or none for no index or one outside the list.
    static std::optional<double> sentenceBeginMs(std::optional<int> index,
                                                 const QList<Sentence> &sentences);

    bool operator==(const LearningConfigState &) const = default;
    QString toString() const;
};

size_t qHash(const LearningConfigState &record, size_t seed = 0) noexcept;

// The catalog before the server's has loaded: the platform font "System", weights 100 to 900.
const FontCatalog &builtInFontCatalog();

} // namespace velmo
