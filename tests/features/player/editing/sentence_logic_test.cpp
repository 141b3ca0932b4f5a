// The sentence editor's structure rules: the language test, text rebuilt from words, split
// offsets by user-perceived characters, word and sentence splits and merges, inserts, typed
// words, sorting and the default times of new sentences and words.

#include "features/player/logic/sentence_merge_split_logic.h"

#include <gtest/gtest.h>

namespace velmo::testing {
namespace {

using namespace Qt::StringLiterals;

Word word(const QString &text, double begin, double end, const QString &punctuation = {})
{
    Word w;
    w.text = text;
    w.beginTime = begin;
    w.endTime = end;
    w.punctuation = punctuation;
    return w;
}

Word chunked(const QString &text, std::optional<qint64> chunkId)
{
    Word w = word(text, 0, 1);
    w.chunkId = chunkId;
    return w;
}

EditableSentence sentence(std::optional<qint64> id, QList<Word> words, bool joins = true)
{
    EditableSentence s;
    s.id = id;
    s.sentenceId = id ? std::optional<qint64>(*id + 1000) : std::nullopt;
    s.words = std::move(words);
    s.joinsWordsWithSpace = joins;
    if (!s.words.isEmpty()) {
        s.beginTime = s.words.constFirst().beginTime;
        s.endTime = s.words.constLast().endTime;
    }
    s.rebuildText();
    return s;
}

EditableSentence timed(qint64 id, double begin, double end)
{
    EditableSentence s = sentence(id, {word(QStringLiteral("x"), begin, end)});
    s.beginTime = begin;
    s.endTime = end;
    return s;
}

QStringList texts(const QList<Word> &words)
{
    QStringList out;
    for (const Word &w : words)
        out.append(w.text + QLatin1Char('|') + w.punctuation);
    return out;
}

TEST(SentenceLogic, LanguageTest)
{
    const struct
    {
        std::optional<QString> code;
        bool joins;
    } cases[] = {
        {QStringLiteral("zh-Hans"), false},
        {QStringLiteral("ZH_tw"), false},
        {QStringLiteral("yue-HK"), false},
        {QStringLiteral(" ja "), false},
        {QStringLiteral("th"), false},
        {QStringLiteral("my_MM"), false},
        {QStringLiteral("en-US"), true},
        {QStringLiteral("ko"), true},
        {QStringLiteral("vi"), true},
        {std::nullopt, true},
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("jav"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(languageJoinsWordsWithSpace(c.code), c.joins)
            << c.code.value_or(u"<none>"_s).toStdString();
}

TEST(SentenceLogic, RebuildText)
{
    const struct
    {
        QList<Word> words;
        bool joins;
        QString text;
    } cases[] = {
        {{word(u"Hello"_s, 0, 1, u","_s), word(u"world"_s, 1, 2, u"!"_s)},
         true,
         u"Hello, world!"_s},
        {{word(u"Hello"_s, 0, 1, u", "_s), word(u"world"_s, 1, 2, u"!"_s)},
         true,
         u"Hello, world!"_s},
        {{word(u" Hello "_s, 0, 1, u""_s), word(u"world"_s, 1, 2, u""_s)}, true, u"Hello world"_s},
        // No-break and ideographic spaces count as white space.
        {{word(u"a"_s, 0, 1, QStringLiteral(",\u00A0")), word(u"b"_s, 1, 2, u""_s)},
         true,
         QStringLiteral("a,\u00A0b")},
        {{word(QStringLiteral("你好"), 0, 1, QStringLiteral("，")),
          word(QStringLiteral("世界"), 1, 2, QStringLiteral("。"))},
         false,
         QStringLiteral("你好，世界。")},
        // An empty word writes nothing of its own.
        {{word(u"a"_s, 0, 1), word(u" "_s, 1, 2), word(u"b"_s, 2, 3)}, true, u"a  b"_s},
        {{}, true, u""_s},
    };
    for (const auto &c : cases) {
        EditableSentence s;
        s.words = c.words;
        s.joinsWordsWithSpace = c.joins;
        s.text = QStringLiteral("stale");
        s.rebuildText();
        EXPECT_EQ(s.text, c.text);
    }
}

TEST(SentenceLogic, SplitOffsetsFollowUserPerceivedCharacters)
{
    const QString emoji = QStringLiteral("a\U0001F600b"); // a, an emoji (two units), b
    const QString accent = QStringLiteral("ne\u0301e");   // e with a combining accent
    const QString family = QStringLiteral("x\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const struct
    {
        QString text;
        QList<qsizetype> offsets;
    } cases[] = {
        {u"cat"_s, {1, 2}}, {u"a"_s, {}},
        {u""_s, {}},        {emoji, {1, 3}},
        {accent, {1, 3}},   {family, {1}},
        {u"a b"_s, {1, 2}}, {u"ice cream"_s, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wordSplitOffsets(c.text), c.offsets) << c.text.toStdString();
}

TEST(SentenceLogic, SplitWordKeepsTimesAndSentenceText)
{
    Word iceCream = word(u"ice cream"_s, 100, 900, u"."_s);
    iceCream.pinyin = QStringLiteral("kept nowhere");
    const QList<EditableSentence> list{sentence(1, {word(u"An"_s, 0, 100), iceCream})};
    for (qsizetype offset : {3, 4}) {
        const auto result = splitWordAt(list, 0, 1, offset);
        ASSERT_TRUE(result) << offset;
        const QList<Word> &words = result->at(0).words;
        EXPECT_EQ(texts(words), (QStringList{u"An|"_s, u"ice| "_s, u"cream|."_s}));
        EXPECT_EQ(words.at(1), word(u"ice"_s, 100, 900, u" "_s));
        EXPECT_EQ(words.at(2), word(u"cream"_s, 100, 900, u"."_s));
        EXPECT_EQ(result->at(0).text, list.at(0).text);
    }
    EXPECT_EQ(list.at(0).words.size(), 2);

    // Not an offset of the word, or not a word.
    EXPECT_FALSE(splitWordAt(list, 0, 1, 0));
    EXPECT_FALSE(splitWordAt(list, 0, 1, 9));
    EXPECT_FALSE(splitWordAt(list, 0, 0, 1) == std::nullopt);
    EXPECT_FALSE(splitWordAt(list, 0, 2, 1));
    EXPECT_FALSE(splitWordAt(list, 1, 0, 1));
    EXPECT_FALSE(splitWordAt(list, -1, 0, 1));
    const QString emoji = QStringLiteral("a\U0001F600b");
    const QList<EditableSentence> withEmoji{sentence(1, {word(emoji, 0, 1)})};
    EXPECT_FALSE(splitWordAt(withEmoji, 0, 0, 2));
    const auto afterEmoji = splitWordAt(withEmoji, 0, 0, 3);
    ASSERT_TRUE(afterEmoji);
    EXPECT_EQ(afterEmoji->at(0).words.at(0).text, QStringLiteral("a\U0001F600"));
}

TEST(SentenceLogic, MergeWords)
{
    Word hello = word(u"Hello"_s, 0, 500, u","_s);
    hello.id = QStringLiteral("w1");
    const QList<EditableSentence> list{sentence(1, {hello, word(u"world"_s, 400, 1000, u"!"_s)})};

    // Found in the text: the stretch between them, punctuation and spacing included.
    const auto merged = mergeWordsAt(list, 0, 1);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->at(0).words.size(), 1);
    EXPECT_EQ(merged->at(0).words.at(0), word(u"Hello, world"_s, 0, 1000, u"!"_s));
    EXPECT_EQ(merged->at(0).text, QStringLiteral("Hello, world!"));

    // Found case-insensitively, searching on from the previous match.
    EditableSentence repeated =
        sentence(2, {word(u"a"_s, 0, 1), word(u"b"_s, 1, 2), word(u"A"_s, 2, 3)});
    repeated.text = QStringLiteral("a b -- a");
    const auto third = mergeWordsAt({repeated}, 0, 2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->at(0).words.at(1).text, QStringLiteral("b -- a"));

    // Not found: the fallback join, with or without a space.
    EditableSentence changed = list.at(0);
    changed.text = QStringLiteral("something else");
    const auto fallback = mergeWordsAt({changed}, 0, 1);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->at(0).words.at(0).text, QStringLiteral("Hello, world"));
    EXPECT_EQ(fallback->at(0).text, QStringLiteral("something else"));
    changed.joinsWordsWithSpace = false;
    EXPECT_EQ(mergeWordsAt({changed}, 0, 1)->at(0).words.at(0).text, QStringLiteral("Hello,world"));
    changed.words[0].punctuation = QStringLiteral(", ");
    changed.joinsWordsWithSpace = true;
    EXPECT_EQ(mergeWordsAt({changed}, 0, 1)->at(0).words.at(0).text,
              QStringLiteral("Hello, world"));

    EXPECT_FALSE(mergeWordsAt(list, 0, 0));
    EXPECT_FALSE(mergeWordsAt(list, 0, 2));
    EXPECT_FALSE(mergeWordsAt(list, 1, 1));
    EXPECT_EQ(list.at(0).words.size(), 2);
}

TEST(SentenceLogic, SplitSentenceBeforeWord)
{
    EditableSentence source = sentence(7, {word(u"One"_s, 100, 200, u"."_s),
                                           word(u"Two"_s, 300, 400), word(u"three"_s, 450, 600)});
    source.endTime = 700;
    source.speakerId = 3;
    const QList<EditableSentence> list{timed(1, 0, 50), source, timed(9, 800, 900)};
    const auto result = splitAtWord(list, 1, 1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 4);
    const EditableSentence &first = result->at(1);
    const EditableSentence &second = result->at(2);
    EXPECT_EQ(first.id, 7);
    EXPECT_EQ(first.sentenceId, 1007);
    EXPECT_EQ(first.beginTime, 100);
    EXPECT_EQ(first.endTime, 200);
    EXPECT_EQ(first.text, QStringLiteral("One."));
    EXPECT_FALSE(first.isNew);
    EXPECT_EQ(second.id, std::nullopt);
    EXPECT_EQ(second.sentenceId, std::nullopt);
    EXPECT_EQ(second.beginTime, 300);
    EXPECT_EQ(second.endTime, 700);
    EXPECT_EQ(second.speakerId, 3);
    EXPECT_TRUE(second.isNew);
    EXPECT_EQ(second.text, QStringLiteral("Two three"));
    EXPECT_EQ(result->at(0), list.at(0));
    EXPECT_EQ(result->at(3), list.at(2));

    EXPECT_FALSE(splitAtWord(list, 1, 0));
    EXPECT_FALSE(splitAtWord(list, 1, 3));
    EXPECT_FALSE(splitAtWord(list, 3, 1));
    EXPECT_EQ(list.at(1), source);
}

TEST(SentenceLogic, MergeSentencesKeepsChunksApart)
{
    const struct
    {
        QList<std::optional<qint64>> first;
        QList<std::optional<qint64>> second;
        QList<std::optional<qint64>> merged;
    } cases[] = {
        {{0, 1, 2}, {0, 1}, {0, 1, 2, 3, 4}},
        {{std::nullopt, std::nullopt}, {0, 1}, {std::nullopt, std::nullopt, 0, 1}},
        {{}, {0, std::nullopt}, {0, std::nullopt}},
        {{1, std::nullopt}, {std::nullopt, 0}, {1, std::nullopt, std::nullopt, 2}},
    };
    for (const auto &c : cases) {
        QList<Word> a;
        QList<Word> b;
        for (const auto &id : c.first)
            a.append(chunked(QStringLiteral("a"), id));
        for (const auto &id : c.second)
            b.append(chunked(QStringLiteral("b"), id));
        EditableSentence first = sentence(1, a);
        first.beginTime = 10;
        first.endTime = 20;
        first.speakerId = 4;
        EditableSentence second = sentence(2, b);
        second.beginTime = 30;
        second.endTime = 40;
        const QList<EditableSentence> list{first, second};
        const auto result = mergeSentences(list, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->removedSentenceId, 2);
        ASSERT_EQ(result->sentences.size(), 1);
        const EditableSentence &merged = result->sentences.at(0);
        QList<std::optional<qint64>> ids;
        for (const Word &w : merged.words)
            ids.append(w.chunkId);
        EXPECT_EQ(ids, c.merged);
        EXPECT_EQ(merged.id, 1);
        EXPECT_EQ(merged.sentenceId, 1001);
        EXPECT_EQ(merged.beginTime, 10);
        EXPECT_EQ(merged.endTime, 40);
        EXPECT_EQ(merged.speakerId, 4);
        EXPECT_EQ(list.at(1).words, b);
    }
    const QList<EditableSentence> two{timed(1, 0, 1), timed(2, 1, 2)};
    const auto text = mergeSentences(two, 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->sentences.at(0).text, QStringLiteral("x x"));
    EXPECT_FALSE(mergeSentences(two, 1));
    EXPECT_FALSE(mergeSentences(two, -1));
    EXPECT_FALSE(mergeSentences({timed(1, 0, 1)}, 0));
}

TEST(SentenceLogic, RemoveAndInsertSentences)
{
    const QList<EditableSentence> list{timed(1, 0, 1000), timed(2, 2000, 3000)};
    const auto removed = removeSentenceAt(list, 1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->removedSentenceId, 2);
    EXPECT_EQ(removed->sentences, QList<EditableSentence>{list.at(0)});
    EXPECT_FALSE(removeSentenceAt(list, 2));

    EditableSentence typed;
    typed.text = QStringLiteral("  New one ");
    typed.words = parseWordsFromText(typed.text, 1000, 2000);
    typed.beginTime = 1000;
    typed.endTime = 2000;
    typed.speakerId = 5;
    typed.id = 77;
    typed.sentenceId = 78;
    const auto below = insertSentenceAt(list, 0, InsertSentencePosition::below, typed);
    ASSERT_TRUE(below);
    ASSERT_EQ(below->size(), 3);
    const EditableSentence &inserted = below->at(1);
    EXPECT_EQ(inserted.text, QStringLiteral("New one"));
    EXPECT_EQ(inserted.id, std::nullopt);
    EXPECT_EQ(inserted.sentenceId, std::nullopt);
    EXPECT_TRUE(inserted.isNew);
    EXPECT_EQ(inserted.speakerId, 5);
    const auto above = insertSentenceAt(list, 0, InsertSentencePosition::above, typed);
    ASSERT_TRUE(above);
    EXPECT_TRUE(above->at(0).isNew);

    EditableSentence blank = typed;
    blank.text = QStringLiteral("  ");
    EditableSentence wordless = typed;
    wordless.words.clear();
    EditableSentence empty = typed;
    empty.endTime = empty.beginTime;
    for (const EditableSentence &bad : {blank, wordless, empty})
        EXPECT_FALSE(insertSentenceAt(list, 0, InsertSentencePosition::below, bad));
    EXPECT_FALSE(insertSentenceAt(list, 2, InsertSentencePosition::above, typed));
    EXPECT_FALSE(insertSentenceAt({}, 0, InsertSentencePosition::above, typed));
    EXPECT_EQ(list.size(), 2);
}

TEST(SentenceLogic, ParseWordsFromText)
{
    const QList<Word> words = parseWordsFromText(QStringLiteral("Hi there, friend!"), 0, 3000);
    EXPECT_EQ(words, (QList<Word>{word(u"Hi"_s, 0, 1000), word(u"there"_s, 1000, 2000, u","_s),
                                  word(u"friend"_s, 2000, 3000, u"!"_s)}));

    const struct
    {
        QString text;
        QStringList words;
    } cases[] = {
        {u"!!"_s, {u"!|!"_s}},
        {u"!"_s, {u"!|"_s}},
        {QStringLiteral("你好，世界。"), {QStringLiteral("你好，世界|。")}},
        {QStringLiteral("wait…"), {QStringLiteral("wait|…")}},
        {QStringLiteral("a\u3000b\u00A0c"), {u"a|"_s, u"b|"_s, u"c|"_s}},
        {u"  one   two  "_s, {u"one|"_s, u"two|"_s}},
        {u""_s, {}},
        {u"   "_s, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts(parseWordsFromText(c.text, 0, 900)), c.words) << c.text.toStdString();

    const QList<Word> thirds = parseWordsFromText(QStringLiteral("a b c"), 0, 1000);
    EXPECT_EQ(thirds.at(2).endTime, 1000);
    EXPECT_TRUE(parseWordsFromText(QStringLiteral("hello"), 500, 500).isEmpty());
    EXPECT_TRUE(parseWordsFromText(QStringLiteral("hello"), 500, 400).isEmpty());
}

TEST(SentenceLogic, InsertAndUpdateWords)
{
    const QList<EditableSentence> list{
        sentence(1, {word(u"Hello"_s, 1000, 1500, u", "_s), word(u"world"_s, 1600, 2000, u"."_s)})};
    Word extra = word(u"  big "_s, 400, 900);
    extra.pinyin = QStringLiteral("kept");
    const auto front = insertWordAt(list, 0, extra, 0);
    ASSERT_TRUE(front);
    const EditableSentence &s = front->at(0);
    EXPECT_EQ(s.words.at(0).text, QStringLiteral("big"));
    EXPECT_EQ(s.words.at(0).pinyin, QStringLiteral("kept"));
    EXPECT_EQ(s.beginTime, 400);
    EXPECT_EQ(s.endTime, 2000);
    EXPECT_EQ(s.text, QStringLiteral("big Hello, world."));
    const auto appended = insertWordAt(list, 0, word(u"again"_s, 2100, 2500), 2);
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->at(0).endTime, 2500);
    EXPECT_FALSE(insertWordAt(list, 0, word(u"x"_s, 1, 2), 3));
    EXPECT_FALSE(insertWordAt(list, 0, word(u" "_s, 1, 2), 0));
    EXPECT_FALSE(insertWordAt(list, 0, word(u"x"_s, 2, 2), 0));
    EXPECT_FALSE(insertWordAt(list, 1, word(u"x"_s, 1, 2), 0));

    // The old trailing space stays after the new punctuation.
    const auto updated = updateWordAt(list, 0, word(u"Hi"_s, 1000, 1400, u"!  "_s), 0);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->at(0).words.at(0).punctuation, QStringLiteral("! "));
    EXPECT_EQ(updated->at(0).text, QStringLiteral("Hi! world."));
    EXPECT_EQ(updated->at(0).beginTime, 1000);
    const auto last = updateWordAt(list, 0, word(u"earth"_s, 1600, 2000, u"?"_s), 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->at(0).text, QStringLiteral("Hello, earth?"));
    EXPECT_FALSE(updateWordAt(list, 0, word(u""_s, 1, 2), 0));
    EXPECT_FALSE(updateWordAt(list, 0, word(u"x"_s, 1, 2), 2));
    EXPECT_EQ(list.at(0).text, QStringLiteral("Hello, world."));
}

TEST(SentenceLogic, SortIsStable)
{
    EditableSentence a = timed(1, 500, 600);
    EditableSentence b = timed(2, 100, 200);
    EditableSentence c = timed(3, 500, 700);
    EditableSentence d = timed(4, 500, 550);
    const auto sorted = sortEditableSentencesByTime({a, b, c, d});
    QList<std::optional<qint64>> ids;
    for (const EditableSentence &s : sorted)
        ids.append(s.id);
    EXPECT_EQ(ids, (QList<std::optional<qint64>>{2, 1, 3, 4}));
}

TEST(SentenceLogic, DefaultSentenceTimes)
{
    const QList<EditableSentence> list{timed(1, 500, 4000), timed(2, 10000, 12000)};
    const auto above = InsertSentencePosition::above;
    const auto below = InsertSentencePosition::below;
    const struct
    {
        int anchor;
        std::optional<double> position;
        InsertSentencePosition where;
        EditTimeRange expected;
    } cases[] = {
        {0, std::nullopt, above, {250, 1250}},
        {1, std::nullopt, below, {12000, 13000}},
        // Between the two: the previous end lies inside.
        {0, std::nullopt, below, {4000, 5000}},
        {1, std::nullopt, above, {4000, 5000}},
        // The playback position between the neighbours wins.
        {0, 6000.0, below, {6000, 7000}},
        // ... but not outside them, nor below zero.
        {0, 300.0, below, {4000, 5000}},
        {0, 200.0, above, {200, 500}},
        {0, -1.0, above, {250, 1250}},
        {5, std::nullopt, above, {0, 1000}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(defaultSentenceInsertionTime(c.anchor, c.position, c.where, list), c.expected)
            << c.anchor << " " << c.position.value_or(-99);
    }
    EXPECT_EQ(defaultSentenceInsertionTime(0, std::nullopt, above, {}), (EditTimeRange{0, 1000}));
    // The next sentence ends the new one when it begins within the second and 300 ms or more
    // after the start.
    const QList<EditableSentence> near{timed(1, 1000, 1000), timed(2, 1600, 2000)};
    EXPECT_EQ(defaultSentenceInsertionTime(0, std::nullopt, below, near),
              (EditTimeRange{1300, 1600}));
    const QList<EditableSentence> tight{timed(1, 1000, 1000), timed(2, 1500, 2000)};
    EXPECT_EQ(defaultSentenceInsertionTime(0, std::nullopt, below, tight),
              (EditTimeRange{1250, 2250}));
    const QList<EditableSentence> gap{timed(1, 1000, 1200), timed(2, 1600, 2000)};
    EXPECT_EQ(defaultSentenceInsertionTime(0, std::nullopt, below, gap),
              (EditTimeRange{1200, 1600}));
    // A next begin not after the previous one counts as absent.
    const QList<EditableSentence> unordered{timed(1, 3000, 3500), timed(2, 2000, 2500)};
    EXPECT_EQ(defaultSentenceInsertionTime(0, std::nullopt, below, unordered),
              (EditTimeRange{3500, 4500}));
    // Only a next sentence from one second on: the second before it.
    EXPECT_EQ(defaultSentenceInsertionTime(0, std::nullopt, above, {timed(1, 5000, 6000)}),
              (EditTimeRange{4000, 5000}));
    // Only a previous sentence that ends at its begin: one second after it.
    EXPECT_EQ(defaultSentenceInsertionTime(0, std::nullopt, below, {timed(1, 5000, 5000)}),
              (EditTimeRange{6000, 7000}));
}

TEST(SentenceLogic, DefaultWordTimes)
{
    const EditableSentence s =
        sentence(1, {word(u"a"_s, 1000, 2000), word(u"b"_s, 1800, 2500), word(u"c"_s, 3000, 3500)});
    const struct
    {
        int index;
        EditTimeRange expected;
    } cases[] = {
        {0, {700, 1000}},  {-1, {700, 1000}}, {1, {1750, 2050}},
        {2, {2500, 3000}}, {3, {3500, 3800}}, {9, {3500, 3800}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(defaultWordInsertionTime(s, c.index), c.expected) << c.index;

    EXPECT_EQ(defaultWordInsertionTime(sentence(1, {word(u"a"_s, 0, 500)}), 0),
              (EditTimeRange{0, 300}));
    EXPECT_EQ(defaultWordInsertionTime(sentence(1, {word(u"a"_s, 200, 500)}), 0),
              (EditTimeRange{0, 200}));
    EXPECT_EQ(defaultWordInsertionTime(
                  sentence(1, {word(u"a"_s, 1000, 2000), word(u"b"_s, 2500, 3000)}), 1),
              (EditTimeRange{2000, 2500}));
    EditableSentence wordless;
    wordless.beginTime = 100;
    wordless.endTime = 900;
    EXPECT_EQ(defaultWordInsertionTime(wordless, 0), (EditTimeRange{100, 900}));
    wordless.endTime = 100;
    EXPECT_EQ(defaultWordInsertionTime(wordless, 0), (EditTimeRange{100, 400}));
    // Overlapping words near zero stay at zero or later.
    EXPECT_EQ(
        defaultWordInsertionTime(sentence(1, {word(u"a"_s, 0, 100), word(u"b"_s, 50, 80)}), 1),
        (EditTimeRange{0, 300}));
}

TEST(SentenceLogic, FromStoredSentenceAndCopy)
{
    Sentence stored;
    stored.id = 4;
    stored.sentenceId = 40;
    stored.text = QStringLiteral("Hi.");
    stored.words = {word(u"Hi"_s, 10, 20, u"."_s)};
    stored.beginTime = 10;
    stored.endTime = 20;
    stored.speakerId = 2;
    const EditableSentence s = EditableSentence::fromSentence(stored, false);
    EXPECT_EQ(s.id, 4);
    EXPECT_EQ(s.sentenceId, 40);
    EXPECT_EQ(s.speakerId, 2);
    EXPECT_FALSE(s.isNew);
    EXPECT_FALSE(s.joinsWordsWithSpace);
    EditableSentence c = s.copy();
    EXPECT_EQ(c, s);
    c.words.append(word(u"x"_s, 1, 2));
    EXPECT_EQ(s.words.size(), 1);
}

} // namespace
} // namespace velmo::testing
