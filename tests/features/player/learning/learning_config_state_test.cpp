// The learning configuration record: defaults, copies, equality and its derived getters.

#include "features/player/models/learning_config_state.h"
#include "features/player/services/sentence_auto_scroller.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

Sentence sentence(qint64 id, double begin)
{
    Sentence s;
    s.id = id;
    s.beginTime = begin;
    s.endTime = begin + 900;
    return s;
}

TranscriptSegment segment(qint64 id, double begin, double end)
{
    TranscriptSegment s;
    s.id = id;
    s.beginTime = begin;
    s.endTime = end;
    return s;
}

TEST(LearningConfigState, Defaults)
{
    const LearningConfigState state;
    EXPECT_EQ(state.lastScrolledIndex, -1);
    EXPECT_EQ(state.playSpeed, 1.0);
    EXPECT_EQ(state.wordFontSize, 18.0);
    EXPECT_EQ(state.wordFontWeight, 700);
    EXPECT_EQ(state.wordTextFamily, QStringLiteral("System"));
    EXPECT_TRUE(state.contentLanguage.isEmpty());
    EXPECT_EQ(state.subtitleDisplayMode, LearningConfigSubtitleDisplayMode::show);
    EXPECT_EQ(state.translateDisplayMode, LearningConfigTranslateDisplayMode::show);
    EXPECT_EQ(state.defaultSubtitleDisplayMode, LearningConfigSubtitleDisplayMode::show);
    EXPECT_EQ(state.defaultTranslateDisplayMode, LearningConfigTranslateDisplayMode::show);
    EXPECT_EQ(state.subtitleMaskOpacity, 0.9);
    EXPECT_EQ(state.hiddenSubtitleBlurSigma, 3.0);
    EXPECT_EQ(state.evaluationSlack, 0.0);
    EXPECT_FALSE(state.showThaiWordSpacing);
    EXPECT_EQ(state.sentenceHighlightMode, SentenceHighlightMode::focus);
    EXPECT_EQ(state.subtitleHighlightColor.name(), QStringLiteral("theme"));
    EXPECT_EQ(state.fullscreenSubtitleAlignment, (SubtitleAlignment{0, 1}));
    EXPECT_EQ(state, LearningConfigState());
    EXPECT_EQ(state.toString().left(66),
              QStringLiteral("LearningConfigState(playLoopMode: PlayLoopMode.none, basePlayLoopM"));
    EXPECT_TRUE(state.toString().endsWith(QStringLiteral("rememberLoopProgress: true)")));
    // The default font id is in the built-in catalog, with the platform family.
    EXPECT_TRUE(builtInFontCatalog().byId(QStringLiteral("System")));
    EXPECT_EQ(state.wordTextFamilyValue(builtInFontCatalog()), QString());
    EXPECT_EQ(state.wordTextFamilyValue(FontCatalog()), QString());
    FontCatalog catalog;
    FontDefinition noto;
    noto.id = QStringLiteral("noto");
    noto.family = QStringLiteral("Noto Sans");
    catalog.fonts = {noto};
    EXPECT_EQ(
        state.copyWith({.wordTextFamily = QStringLiteral("noto")}).wordTextFamilyValue(catalog),
        QStringLiteral("Noto Sans"));
}

TEST(LearningConfigState, CopiesTellAbsentFromNotGiven)
{
    const LearningConfigState withSegment = LearningConfigState().copyWith(
        {.currentSentenceIndex = 3,
         .currentSegment = segment(4, 0, 1000),
         .practiceStep = PracticeProgressStep::watchWithSubtitle,
         .lastCustomSubtitleHighlightColor = SubtitleHighlightColor::custom(0x123456)});
    EXPECT_EQ(withSegment.currentSegment->id, 4);
    // Not naming a field keeps it.
    const LearningConfigState kept = withSegment.copyWith({.playSpeed = 1.5});
    EXPECT_EQ(kept.currentSegment, withSegment.currentSegment);
    EXPECT_EQ(kept.playSpeed, 1.5);
    // An explicit absent value clears it.
    const LearningConfigState cleared =
        withSegment.copyWith({.currentSegment = absent,
                              .practiceStep = absent,
                              .lastCustomSubtitleHighlightColor = absent});
    EXPECT_FALSE(cleared.currentSegment);
    EXPECT_FALSE(cleared.practiceStep);
    EXPECT_FALSE(cleared.lastCustomSubtitleHighlightColor);
    EXPECT_EQ(cleared.currentSentenceIndex, 3);
    EXPECT_FALSE(
        withSegment.copyWith({.currentSentenceIndex = std::optional<int>()}).currentSentenceIndex);
}

class NoList final : public SentenceScrollList
{
public:
    bool isAttached() const override { return true; }
    void jumpTo(int, double) override {}
    QCoro::Task<void> animateTo(int, double, std::chrono::milliseconds) override { co_return; }
    QList<SentenceListItemPosition> itemPositions() const override { return {}; }
};

TEST(LearningConfigState, EqualityAndHash)
{
    const LearningConfigState a = LearningConfigState().copyWith(
        {.disabledExpressionTypes =
             ExpressionTypeSet{QStringLiteral("chunk"), QStringLiteral("collocation")}});
    const LearningConfigState b = LearningConfigState().copyWith(
        {.disabledExpressionTypes =
             ExpressionTypeSet{QStringLiteral("collocation"), QStringLiteral("chunk")}});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, LearningConfigState());
    EXPECT_NE(a, a.copyWith({.disabledExpressionTypes =
                                 a.disabledExpressionTypes.without(QStringLiteral("chunk"))}));
    // The scroll controller compares by identity.
    NoList first;
    NoList second;
    const LearningConfigState attached = a.copyWith({.itemScrollController = &first});
    EXPECT_EQ(attached, a.copyWith({.itemScrollController = &first}));
    EXPECT_NE(attached, a.copyWith({.itemScrollController = &second}));
    EXPECT_EQ(attached.copyWith({.itemScrollController = absent}), a);
    // Separately built records with the same values.
    const auto build = [] {
        SubtitleMaskSession session;
        session.transcriptId = 3;
        return LearningConfigState().copyWith({.playLoopMode = PlayLoopMode::abLoop,
                                               .abLoopBeginSentenceId = 2,
                                               .currentSegment = segment(1, 0, 5000),
                                               .subtitleMaskSession = session});
    };
    EXPECT_EQ(build(), build());
    EXPECT_EQ(qHash(build()), qHash(build()));
}

TEST(LearningConfigState, SegmentSentencesAndLoopRangeMode)
{
    const QList<Sentence> all{sentence(1, 0),    sentence(2, 1000), sentence(3, 2000),
                              sentence(4, 3000), sentence(5, 4000), sentence(6, 5000)};
    const LearningConfigState plain;
    EXPECT_EQ(plain.loopRangeMode(), PlayLoopMode::none);
    // Nothing narrows: the same list object.
    EXPECT_EQ(plain.segmentSentences(all).constData(), all.constData());

    const auto ids = [](const QList<Sentence> &sentences) {
        QList<qint64> out;
        for (const Sentence &s : sentences)
            out.append(s.id);
        return out;
    };
    const LearningConfigState inSegment =
        plain.copyWith({.isSegmentMode = true, .currentSegment = segment(1, 1000, 4000)});
    EXPECT_EQ(ids(inSegment.segmentSentences(all)), (QList<qint64>{2, 3, 4}));
    // A segment without segment mode narrows nothing.
    EXPECT_EQ(plain.copyWith({.currentSegment = segment(1, 1000, 4000)})
                  .segmentSentences(all)
                  .constData(),
              all.constData());

    // A-B by begin times when both ids are found.
    const LearningConfigState ab = plain.copyWith({.playLoopMode = PlayLoopMode::abLoop,
                                                   .abLoopBeginSentenceId = 5,
                                                   .abLoopEndSentenceId = 3});
    QList<Sentence> shuffledIds = all;
    shuffledIds[3].id = 50;
    EXPECT_EQ(ids(ab.copyWith({.abLoopBeginSentenceId = 2, .abLoopEndSentenceId = 5})
                      .segmentSentences(all)),
              (QList<qint64>{2, 3, 4, 5}));
    // Else by the id range: 3 .. 5 keeps 3 and 5 but not 50.
    EXPECT_EQ(ids(ab.copyWith({.abLoopBeginSentenceId = 3, .abLoopEndSentenceId = 9})
                      .segmentSentences(shuffledIds)),
              (QList<qint64>{3, 5, 6}));
    // Under a single-sentence loop the base mode counts.
    const LearningConfigState single = ab.copyWith({.playLoopMode = PlayLoopMode::singleSentence,
                                                    .basePlayLoopMode = PlayLoopMode::abLoop,
                                                    .abLoopBeginSentenceId = 2,
                                                    .abLoopEndSentenceId = 3});
    EXPECT_EQ(single.loopRangeMode(), PlayLoopMode::abLoop);
    EXPECT_EQ(ids(single.segmentSentences(all)), (QList<qint64>{2, 3}));
    // Segment and A-B together; the ids are looked up in the segment's sentences only.
    EXPECT_EQ(ids(inSegment
                      .copyWith({.playLoopMode = PlayLoopMode::abLoop,
                                 .abLoopBeginSentenceId = 3,
                                 .abLoopEndSentenceId = 6})
                      .segmentSentences(all)),
              (QList<qint64>{3, 4}));
    // Only one id: no A-B narrowing.
    EXPECT_EQ(ab.copyWith({.abLoopEndSentenceId = absent}).segmentSentences(all).constData(),
              all.constData());
}

TEST(LearningConfigState, PlayThroughHiddenRange)
{
    const QList<Sentence> all{sentence(1, 0), sentence(2, 1000), sentence(3, 2000),
                              sentence(4, 3000)};
    const QList<HiddenContentRange> ranges{{7, 900, 2100}, {9, 2900, 3500}};
    struct Case
    {
        const char *what;
        LearningConfigState state;
        std::optional<qint64> rangeId;
    };
    const LearningConfigState base;
    const Case cases[] = {
        {"no loop", base, std::nullopt},
        {"chosen by id", base.copyWith({.playThroughHiddenRangeId = 9}), 9},
        {"unknown id, no loop", base.copyWith({.playThroughHiddenRangeId = 4}), std::nullopt},
        {"single-sentence loop start",
         base.copyWith({.playLoopMode = PlayLoopMode::singleSentence, .singleSentenceIndex = 1}),
         7},
        {"single-sentence index outside",
         base.copyWith({.playLoopMode = PlayLoopMode::singleSentence, .singleSentenceIndex = 8}),
         std::nullopt},
        {"A-B start",
         base.copyWith({.playLoopMode = PlayLoopMode::abLoop, .abLoopBeginTimeMs = 3000.0}), 9},
        {"A-B start outside",
         base.copyWith({.playLoopMode = PlayLoopMode::abLoop, .abLoopBeginTimeMs = 2100.0}),
         std::nullopt},
        {"segment start",
         base.copyWith(
             {.playLoopMode = PlayLoopMode::segment, .currentSegment = segment(1, 1000, 2500)}),
         7},
        {"full loop", base.copyWith({.playLoopMode = PlayLoopMode::full}), std::nullopt},
        {"entirely hidden practice segment",
         base.copyWith({.currentSegment = segment(1, 1000, 2500),
                        .isPracticeTabActive = true,
                        .practiceStep = PracticeProgressStep::watchWithoutSubtitle}),
         7},
        {"practice segment with a visible sentence",
         base.copyWith({.currentSegment = segment(1, 0, 2500),
                        .isPracticeTabActive = true,
                        .practiceStep = PracticeProgressStep::watchWithoutSubtitle}),
         std::nullopt},
        {"practice step that is no watch step",
         base.copyWith({.currentSegment = segment(1, 1000, 2500),
                        .isPracticeTabActive = true,
                        .practiceStep = PracticeProgressStep::sentencePractice}),
         std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<HiddenContentRange> range = c.state.playThroughHiddenRange(ranges, all);
        EXPECT_EQ(range ? std::optional<qint64>(range->id) : std::nullopt, c.rangeId) << c.what;
        EXPECT_FALSE(c.state.playThroughHiddenRange({}, all)) << c.what;
    }
    EXPECT_EQ(LearningConfigState::sentenceBeginMs(2, all), 2000.0);
    EXPECT_FALSE(LearningConfigState::sentenceBeginMs(-1, all));
    EXPECT_FALSE(LearningConfigState::sentenceBeginMs(std::nullopt, all));
}

} // namespace
} // namespace velmo
