#include "model_test_support.h"
#include "shared/models/word/translate.h"
#include "shared/models/word/vocabulary.h"
#include "shared/models/word/vocabulary_feedback.h"
#include "shared/models/word/word_detail_stream_event.h"
#include "shared/models/word/word_morphology.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

const char *const kRequiredWord =
    R"({"word":"ran","phonetic":"/ræn/","partOfSpeech":"verb","meaning":"跑","contextExplanation":"past of run")";

WordTranslate wordWith(const char *rest)
{
    return WordTranslate::fromJson(json::parse(QByteArray(QByteArray(kRequiredWord) + rest)));
}

TranslateSentence translation(qint64 sentenceId, const char *translated)
{
    TranslateSentence sentence;
    sentence.id = sentenceId * 10;
    sentence.sentenceId = sentenceId;
    sentence.original = QStringLiteral("o");
    sentence.translated = QString::fromUtf8(translated);
    return sentence;
}

} // namespace

TEST(WordTranslate, DefaultsAndTheRelation)
{
    const WordTranslate bare = wordWith("}");
    EXPECT_TRUE(bare.commonUsages.isEmpty());
    EXPECT_FALSE(bare.wordRelation.has_value());
    EXPECT_EQ(wordWith(R"(,"commonUsages":null,"wordRelation":null})"), bare);
    const json::Object written = bare.toJson();
    EXPECT_EQ(written.size(), 21u);
    EXPECT_EQ(written.at("commonUsages"), json::Value(json::Array{}));
    EXPECT_TRUE(written.at("wordRelation").is_null());

    const WordRelation relation = readJson<WordRelation>(R"({"lemma":"run"})");
    EXPECT_FALSE(relation.patternTailOnly);
    EXPECT_TRUE(relation.kinds.isEmpty() && relation.familyForms.isEmpty() &&
                relation.familyFormDetails.isEmpty() && relation.patternComponents.isEmpty() &&
                relation.overlappingUsageExpressions.isEmpty());
    EXPECT_EQ(keysOf(relation.toJson()).size(), 16u);

    const QByteArray full =
        QByteArray(kRequiredWord) +
        QByteArray(
            R"(,"englishDefinition":"moved fast","chineseMeaning":"跑了","isEnglish":true,"sourceLanguage":"en","text":"Ran",)"
            R"("inputType":"inflected_form","lemma":"run","coreMeaning":"move fast","meaningInContext":"hurried",)"
            R"("structureExplanation":null,"commonUsages":[{"expression":"run out","meaning":"用完","example":null}],)"
            R"("learnerTip":"irregular","grammaticalGender":null,"americanPhonetic":"/ræn/","britishPhonetic":"/ræn/",)"
            R"("wordRelation":{"lemma":"run","lemmaPos":"verb","kinds":["past"],"phonetic":"/rʌn/","familyForms":["runs","running"],)"
            R"("familyFormDetails":[{"form":"runs","kinds":["third_person"]},{"form":"running","kinds":[]}],"language":"en",)"
            R"("relationText":"","patternSpan":null,"patternForm":null,"patternMeaning":null,"patternTailSpan":null,)"
            R"("patternComponents":[{"form":"-ㄴ/은","meaning":"past"}],"overlappingUsageExpressions":["run out"],)"
            R"("patternExtras":null,"patternTailOnly":true}})");
    const WordTranslate word = WordTranslate::fromJson(json::parse(full));
    EXPECT_EQ(writtenText(word), full);
    EXPECT_EQ(word.inputType, WordTranslate::inflectedFormInput());
    EXPECT_TRUE(word.wordRelation->patternTailOnly);
    EXPECT_TRUE(word.toString().contains(QStringLiteral(
        "commonUsages: [CommonUsage(expression: run out, meaning: 用完, example: null)]")));
}

TEST(WordTranslate, BadInputFailsTheWholeExplanation)
{
    std::vector<BadInput> cases;
    for (const char *key : {"word", "phonetic", "partOfSpeech", "meaning", "contextExplanation"}) {
        const json::Value value = [key] {
            json::Value whole = json::parse(QByteArray(QByteArray(kRequiredWord) + "}"));
            whole.as_object().erase(key);
            return whole;
        }();
        cases.push_back(
            {key, [value] { (void)WordTranslate::fromJson(value); }, Failure::type, key});
    }
    cases.push_back({"usage without meaning",
                     [] { (void)wordWith(R"(,"commonUsages":[{"expression":"x"}]})"); },
                     Failure::type});
    cases.push_back({"relation without lemma",
                     [] { (void)wordWith(R"(,"wordRelation":{"kinds":[]}})"); }, Failure::type});
    cases.push_back({"kind not text",
                     [] { (void)wordWith(R"(,"wordRelation":{"lemma":"run","kinds":[1]}})"); },
                     Failure::type});
    cases.push_back(
        {"is English as text", [] { (void)wordWith(R"(,"isEnglish":"yes"})"); }, Failure::type});
    cases.push_back({"family form without form", reading<WordFamilyForm>(R"({"kinds":["plural"]})"),
                     Failure::type});
    expectEachFails(cases);
}

TEST(TranslateSentenceIndex, FirstEntryWinsAndTheLastListIsKept)
{
    const QList<TranslateSentence> sentences{translation(11, "first"), translation(12, "other"),
                                             translation(11, "second")};
    const QHash<qint64, TranslateSentence> index = TranslateSentenceIndex::of(sentences);
    EXPECT_EQ(index.size(), 2);
    EXPECT_EQ(index.value(11).translated, QStringLiteral("first"));

    // The same list again, also after null and empty lists, answers from the kept index.
    EXPECT_TRUE(TranslateSentenceIndex::of(std::nullopt).isEmpty());
    EXPECT_TRUE(TranslateSentenceIndex::of(QList<TranslateSentence>{}).isEmpty());
    const QList<TranslateSentence> sameList = sentences;
    EXPECT_TRUE(TranslateSentenceIndex::of(sameList).isSharedWith(index));

    // Equal content in a list of its own is indexed anew and kept instead.
    QList<TranslateSentence> copy;
    for (const TranslateSentence &sentence : sentences)
        copy.append(sentence);
    ASSERT_FALSE(copy.isSharedWith(sentences));
    const QHash<qint64, TranslateSentence> again = TranslateSentenceIndex::of(copy);
    EXPECT_EQ(again, index);
    EXPECT_FALSE(again.isSharedWith(index));
    EXPECT_TRUE(TranslateSentenceIndex::of(copy).isSharedWith(again));
    EXPECT_FALSE(TranslateSentenceIndex::of(sentences).isSharedWith(again));
}

TEST(Vocabulary, ListsStayNullUnlessSent)
{
    const Vocabulary bare = readJson<Vocabulary>(R"({"level":"B2","frq":1234.7})");
    EXPECT_EQ(bare.frq, 1234);
    EXPECT_FALSE(bare.translations.has_value() || bare.tags.has_value() ||
                 bare.examples.has_value());
    EXPECT_EQ(
        writtenText(bare),
        QByteArray(
            R"({"level":"B2","pos":null,"phonetic":null,"americanPhonetic":null,"britishPhonetic":null,)"
            R"("frq":1234,"translations":null,"tags":null,"examples":null})"));

    const Vocabulary empty = readJson<Vocabulary>(R"({"translations":[],"tags":[],"examples":[]})");
    EXPECT_EQ(empty.tags, QStringList());
    EXPECT_NE(empty, readJson<Vocabulary>("{}"));
    EXPECT_EQ(empty.toJson().at("examples"), json::Value(json::Array{}));

    const QByteArray full =
        R"({"level":"A2","pos":"n.","phonetic":"/ˈrɪvər/","americanPhonetic":null,"britishPhonetic":"/ˈrɪvə/","frq":880,)"
        R"("translations":[{"language":"zh","definition":"河"}],"tags":["cet4","A2"],)"
        R"("examples":[{"sentence":"The river is wide.","translation":"河很宽。","isTargetTranslation":true},)"
        R"({"sentence":"Cross the river.","translation":null,"isTargetTranslation":null}]})";
    EXPECT_EQ(writtenText(Vocabulary::fromJson(json::parse(full))), full);

    expectEachFails({
        {"example without sentence", reading<Vocabulary>(R"({"examples":[{"translation":"t"}]})"),
         Failure::type},
        {"translation without definition",
         reading<Vocabulary>(R"({"translations":[{"language":"zh"}]})"), Failure::type},
        {"frequency as text", reading<Vocabulary>(R"({"frq":"12"})"), Failure::type},
    });
}

TEST(WordMorphology, EmptyTextsAndListsByDefault)
{
    const WordMorphology bare = readJson<WordMorphology>(R"({"word":"unhappy","summary":null})");
    EXPECT_EQ(bare, (WordMorphology{QStringLiteral("unhappy"), {}, QString(), QString(), {}}));
    EXPECT_EQ(
        writtenText(bare),
        QByteArray(
            R"({"word":"unhappy","parts":[],"summary":"","relatedRoot":"","relatedWords":[]})"));

    const QByteArray full =
        R"({"word":"unhappy","parts":[{"text":"un","type":"prefix","meaning":"not"},{"text":"happy","type":"root","meaning":"glad"}],)"
        R"("summary":"not happy","relatedRoot":"happy","relatedWords":[{"word":"happiness","meaning":"joy"}]})";
    EXPECT_EQ(writtenText(WordMorphology::fromJson(json::parse(full))), full);

    expectEachFails({
        {"no word", reading<WordMorphology>(R"({"parts":[]})"), Failure::type},
        {"part without type",
         reading<WordMorphology>(R"({"word":"w","parts":[{"text":"un","meaning":"not"}]})"),
         Failure::type},
        {"related word without meaning",
         reading<WordMorphology>(R"({"word":"w","relatedWords":[{"word":"x"}]})"), Failure::type},
    });
}

TEST(VocabularyFeedback, WireTextsInSheetOrder)
{
    QStringList wire;
    for (VocabularyFeedbackType type : vocabularyFeedbackTypes())
        wire.append(vocabularyFeedbackWireText(type));
    EXPECT_EQ(wire.join(QLatin1Char(',')),
              QStringLiteral("pronunciation,phonetic,meaning,context,word_forms,common_usages,"
                             "word_roots,learning_tips,other"));
}

TEST(WordDetailStreamEvent, EitherMemberCarriesItsWordDetail)
{
    const WordTranslate partial = wordWith("}");
    WordTranslate complete = partial;
    complete.learnerTip = QStringLiteral("tip");

    const WordDetailStreamEvent first = WordDetailStreamPartial{partial};
    const WordDetailStreamEvent last = WordDetailStreamDone{complete};

    EXPECT_FALSE(first.isDone());
    EXPECT_EQ(first.payload(), partial);
    EXPECT_TRUE(last.isDone());
    EXPECT_EQ(last.payload(), complete);
    // The same detail in the other member is another event.
    EXPECT_NE(first, WordDetailStreamEvent(WordDetailStreamDone{partial}));
}
