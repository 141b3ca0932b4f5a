// Highlight colours, the mask session's visibility and the highlight-mode rules.

#include "features/player/models/subtitle_highlight_color.h"
#include "features/player/models/subtitle_highlight_mode.h"
#include "features/player/models/subtitle_mask_session.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmo {
namespace {

using Mode = SentenceHighlightMode;
using Reason = SubtitleHighlightModeUnavailableReason;

TEST(SubtitleHighlightColor, FromNameAndCustom)
{
    struct Case
    {
        std::optional<QString> name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("#a1b2c3"), QStringLiteral("#A1B2C3")},
        {QStringLiteral("#A1B2C3"), QStringLiteral("#A1B2C3")},
        {QStringLiteral("#12345"), QStringLiteral("theme")},
        {QStringLiteral("#1234567"), QStringLiteral("theme")},
        {QStringLiteral("#12345g"), QStringLiteral("theme")},
        {QStringLiteral("purple"), QStringLiteral("purple")},
        {QStringLiteral("Purple"), QStringLiteral("theme")},
        {QStringLiteral("red"), QStringLiteral("theme")},
        {std::nullopt, QStringLiteral("theme")},
    };
    for (const Case &c : cases) {
        const SubtitleHighlightColor color = SubtitleHighlightColor::fromName(c.name);
        EXPECT_EQ(color.name(), c.expected)
            << c.name.value_or(QStringLiteral("(null)")).toStdString();
        EXPECT_EQ(color.isCustom(), c.expected.startsWith(u'#'));
    }
    EXPECT_EQ(SubtitleHighlightColor::custom(0x80123456u).name(), QStringLiteral("#123456"));
    EXPECT_EQ(SubtitleHighlightColor::custom(0xFF00000Au).name(), QStringLiteral("#00000A"));
    EXPECT_EQ(SubtitleHighlightColor::fromName(QStringLiteral("#00000a")),
              SubtitleHighlightColor::custom(0x0000000Au));
    EXPECT_EQ(qHash(SubtitleHighlightColor::fromName(QStringLiteral("#00000a"))),
              qHash(SubtitleHighlightColor::custom(0x0000000Au)));
    EXPECT_EQ(SubtitleHighlightColor().name(), QStringLiteral("theme"));
}

TEST(SubtitleHighlightColor, ResolvesInLightDarkAndOverVideo)
{
    const HighlightColorScheme light{0xFF123456u, false};
    const HighlightColorScheme dark{0xFF654321u, true};
    struct Case
    {
        const char *name;
        quint32 normal;
        quint32 bright;
    };
    const Case cases[] = {
        {"amber", 0xFFF57F17u, 0xFFFFD740u}, {"green", 0xFF2E7D32u, 0xFF69F0AEu},
        {"blue", 0xFF1565C0u, 0xFF40C4FFu},  {"purple", 0xFF6A1B9Au, 0xFFB388FFu},
        {"pink", 0xFFC2185Bu, 0xFFFF80ABu},
    };
    for (const Case &c : cases) {
        const auto color = SubtitleHighlightColor::fromName(QString::fromLatin1(c.name));
        EXPECT_EQ(color.resolve(light, false), c.normal) << c.name;
        EXPECT_EQ(color.resolve(dark, false), c.bright) << c.name;
        EXPECT_EQ(color.resolve(light, true), c.bright) << c.name;
    }
    const SubtitleHighlightColor theme;
    EXPECT_EQ(theme.resolve(light, false), light.primary);
    EXPECT_EQ(theme.resolve(light, true), light.primary);
    EXPECT_EQ(theme.resolve(dark, true), dark.primary);
    // A custom colour is opaque and the same everywhere.
    const auto custom = SubtitleHighlightColor::custom(0x00ABCDEFu);
    EXPECT_EQ(custom.resolve(light, false), 0xFFABCDEFu);
    EXPECT_EQ(custom.resolve(dark, true), 0xFFABCDEFu);
}

TEST(SubtitleMaskSession, VisibleOnlyForAReadyVideoTranscript)
{
    EXPECT_FALSE(SubtitleMaskSession().visible());
    SubtitleMaskSession ready;
    ready.transcriptId = 4;
    ready.isVideo = true;
    ready.hasSentences = true;
    ready.initialized = true;
    ready.enabled = true;
    EXPECT_TRUE(ready.visible());
    ready.enabled = false;
    EXPECT_FALSE(ready.visible());
    ready.enabled = true;

    SubtitleMaskSession audio = ready;
    audio.isVideo = false;
    EXPECT_FALSE(audio.visible());
    SubtitleMaskSession noId = ready;
    noId.transcriptId.reset();
    EXPECT_FALSE(noId.visible());
    SubtitleMaskSession notTaken = ready;
    notTaken.initialized = false;
    EXPECT_FALSE(notTaken.visible());

    // Equal by content, whatever list objects hold the masks.
    SubtitleMaskSession a = ready;
    SubtitleMaskSession b = ready;
    a.normalMasks = QList<SubtitleMask>{{1, 2, 3, 4, 0}};
    b.normalMasks = QList<SubtitleMask>{{1, 2, 3, 4, 0}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.fullscreenMasks = QList<SubtitleMask>{};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.masksOf(SubtitleMaskMode::normal), a.normalMasks);
    EXPECT_EQ(b.masksOf(SubtitleMaskMode::fullscreen), b.fullscreenMasks);
    EXPECT_TRUE(SubtitleMaskSession().toString().startsWith(
        QStringLiteral("SubtitleMaskSession(transcriptId: null, isVideo: false")));
}

TEST(SubtitleHighlightMode, AllowedAndEffectiveModes)
{
    struct Case
    {
        bool chunkFocusSupported;
        bool showChunk;
        QList<Mode> allowed;
    };
    const Case cases[] = {
        {false, false, {Mode::focus, Mode::color, Mode::sentence}},
        {false, true, {Mode::focus, Mode::color, Mode::sentence}},
        {true, true, {Mode::focus, Mode::chunkFocus}},
        {true, false, {Mode::focus, Mode::chunkFocus, Mode::color, Mode::sentence}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(availableSubtitleHighlightModes(c.chunkFocusSupported, c.showChunk), c.allowed)
            << c.chunkFocusSupported << c.showChunk;
    }
    // Japanese with phrases shown renders a stored `color` as `focus`; hiding phrases brings it
    // back.
    EXPECT_EQ(effectiveSentenceHighlightMode(Mode::color, true, true), Mode::focus);
    EXPECT_EQ(effectiveSentenceHighlightMode(Mode::color, true, false), Mode::color);
    EXPECT_EQ(effectiveSentenceHighlightMode(Mode::chunkFocus, false, true), Mode::focus);
}

Word word(const QString &text, double begin, double end, const QString &punctuation = {})
{
    Word w;
    w.text = text;
    w.beginTime = begin;
    w.endTime = end;
    w.punctuation = punctuation;
    return w;
}

Sentence sentence(const QString &text, QList<Word> words)
{
    Sentence s;
    s.text = text;
    s.words = std::move(words);
    return s;
}

// "សួស្តី" is two grapheme clusters: "សួ" (2 code units) and "ស្តី" (4 code units).
const QString kHello = QStringLiteral(u"សួស្តី");
const QString kFriend = QStringLiteral(u"មិត្ត");

TEST(SubtitleHighlightMode, KhmerWordTimeline)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *what;
        Sentence sentence;
        bool usable;
    };
    const Case cases[] = {
        {"whole words",
         sentence(kHello + u' ' + kFriend, {word(kHello, 0, 400), word(kFriend, 400, 900)}), true},
        {"spaces, punctuation and symbols differ",
         sentence(kHello + QStringLiteral(u" %1!").arg(kFriend) + QStringLiteral(u" ♪"),
                  {word(kHello, 0, 400, QStringLiteral(u"។")),
                   word(kFriend, 400, 900, QStringLiteral(u"?"))}),
         true},
        {"no words", sentence(kHello, {}), false},
        {"first word timed 500-500",
         sentence(kHello + kFriend, {word(kHello, 500, 500), word(kFriend, 500, 900)}), false},
        {"a time that is no number", sentence(kHello, {word(kHello, nan, 400)}), false},
        {"a letter left out",
         sentence(kHello + kFriend, {word(kHello, 0, 400), word(kFriend.left(4), 400, 900)}),
         false},
        {"a word starting inside a combined character",
         sentence(kHello, {word(kHello.left(3), 0, 200), word(kHello.mid(3), 200, 400)}), false},
        {"words out of order",
         sentence(kHello + kFriend, {word(kFriend, 0, 400), word(kHello, 400, 900)}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hasUsableKhmerWordTimeline(c.sentence), c.usable) << c.what;
}

TEST(SubtitleHighlightMode, Menu)
{
    using Entry = SubtitleHighlightModeMenuEntry;
    // Japanese, phrases shown, stored colour: focus chosen, colour and sentence need phrases off.
    const SubtitleHighlightModeMenu japanese =
        resolveSubtitleHighlightModeMenu(true, false, Mode::color, std::nullopt, {}, true);
    EXPECT_EQ(japanese.effectiveMode, Mode::focus);
    EXPECT_FALSE(japanese.sentenceOnly);
    EXPECT_EQ(japanese.options, (QList<Entry>{{Mode::focus, std::nullopt},
                                              {Mode::chunkFocus, std::nullopt},
                                              {Mode::color, Reason::semanticAnnotations},
                                              {Mode::sentence, Reason::semanticAnnotations}}));

    // A Khmer sentence whose first word is timed 500-500 falls back to the whole sentence.
    const QList<Sentence> khmer{
        sentence(kHello + kFriend, {word(kHello, 0, 400), word(kFriend, 400, 900)}),
        sentence(kHello + kFriend, {word(kHello, 500, 500), word(kFriend, 500, 900)})};
    const SubtitleHighlightModeMenu fallback =
        resolveSubtitleHighlightModeMenu(false, true, Mode::color, 7, khmer, true);
    EXPECT_TRUE(fallback.sentenceOnly);
    EXPECT_EQ(fallback.effectiveMode, Mode::sentence);
    EXPECT_EQ(fallback.options, (QList<Entry>{{Mode::focus, Reason::wordTimeline},
                                              {Mode::color, Reason::wordTimeline},
                                              {Mode::sentence, std::nullopt}}));
    // No index reads the first sentence, which is timed well.
    const SubtitleHighlightModeMenu first =
        resolveSubtitleHighlightModeMenu(false, true, Mode::color, std::nullopt, khmer, true);
    EXPECT_FALSE(first.sentenceOnly);
    EXPECT_EQ(first.effectiveMode, Mode::color);
    // An empty list is never sentence-only.
    EXPECT_FALSE(
        resolveSubtitleHighlightModeMenu(false, true, Mode::color, 0, {}, true).sentenceOnly);
    // Japanese Khmer fallback with phrases shown: sentence keeps its own reason.
    const SubtitleHighlightModeMenu both =
        resolveSubtitleHighlightModeMenu(true, true, Mode::focus, 1, khmer, true);
    EXPECT_EQ(both.options.last(), (Entry{Mode::sentence, Reason::semanticAnnotations}));
}

} // namespace
} // namespace velmo
