#include "features/player/services/selected_sentence_word_type.h"
#include "features/player/stores/stores_test_support.h"
#include "support/log_capture.h"

using namespace velmo;
using namespace velmo::testing;

namespace {

TEST(SelectedLookupTextTest, CleanedAndMappedBackToTheSentence)
{
    struct Case
    {
        const char *name;
        QString selected;
        QString sentence;
        QString lookup;
    };
    const Case cases[] = {
        {"object replacement and a run of spaces", QStringLiteral("\uFFFC New   York "),
         QStringLiteral("I love New York."), QStringLiteral("New York")},
        {"Chinese is kept", QStringLiteral("你好"), QStringLiteral("你好世界"),
         QStringLiteral("你好")},
        {"Japanese is kept", QStringLiteral("こんにちは"), QStringLiteral("こんにちは、世界"),
         QStringLiteral("こんにちは")},
        {"spaced Thai found once", QStringLiteral("สวัสดี ครับ"), QStringLiteral("เขาพูดว่าสวัสดีครับทุกคน"),
         QStringLiteral("สวัสดีครับ")},
        {"spaced Thai found twice with different spacing", QStringLiteral("สวัสดี ครับ"),
         QStringLiteral("สวัสดีครับ และ สวัสดี ครับ"), QStringLiteral("สวัสดี ครับ")},
        {"spaced Thai found twice alike", QStringLiteral("สวัสดี  ครับ"),
         QStringLiteral("สวัสดีครับ และ สวัสดีครับ"), QStringLiteral("สวัสดีครับ")},
        {"spaced Thai not in the sentence", QStringLiteral("สวัสดี ครับ"), QStringLiteral("ขอบคุณ"),
         QStringLiteral("สวัสดี ครับ")},
    };
    for (const Case &entry : cases) {
        EXPECT_EQ(selectedSentenceLookupText(entry.selected, entry.sentence), entry.lookup)
            << entry.name;
    }
}

class SelectedWordTypeTest : public StoresFixture
{
protected:
    static ServerResponse sentenceAnswer(const QString &text, const QStringList &words)
    {
        Sentence sentence;
        sentence.id = 5;
        sentence.text = text;
        for (const QString &text : words) {
            Word word;
            word.text = text;
            sentence.words.append(word);
        }
        return ServerResponse::envelope(json::Value(sentence.toJson()));
    }

    bool isSingleWord(const QString &shown, const QString &lookup)
    {
        return awaitTask(isSingleSelectedSentenceWord(shown, lookup, 5, *sentences));
    }

    const QByteArray path = "/transcript-sentences/sentence/5";
};

TEST_F(SelectedWordTypeTest, TheServersWordsDecide)
{
    const QString sentence = QStringLiteral("Hello, New York!");
    server.on("GET", path,
              {sentenceAnswer(sentence, {QStringLiteral("Hello"), QStringLiteral("New"),
                                         QStringLiteral("York")})});
    EXPECT_FALSE(isSingleWord(sentence, QStringLiteral("New York")));
    EXPECT_TRUE(isSingleWord(QStringLiteral(" Hello, New York! "), QStringLiteral("hello,")));
    EXPECT_FALSE(isSingleWord(sentence, QStringLiteral("Boston")));
    EXPECT_EQ(server.requestsTo(path).size(), 3);
}

TEST_F(SelectedWordTypeTest, WithoutTheShownSentenceWhitespaceDecides)
{
    struct Case
    {
        const char *name;
        ServerResponse answer;
    };
    const QString shown = QStringLiteral("Hello, New York!");
    const Case cases[] = {
        {"no sentence", ServerResponse::envelope(nullptr)},
        {"no words", sentenceAnswer(shown, {})},
        {"an edited sentence",
         sentenceAnswer(QStringLiteral("Hello York!"), {QStringLiteral("New York")})},
        {"a refusal", ServerResponse::json(404, json::Object{{"message", "gone"}})},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", path, {entry.answer});
        EXPECT_TRUE(isSingleWord(shown, QStringLiteral("York")));
        EXPECT_FALSE(isSingleWord(shown, QStringLiteral("New York")));
    }
}

TEST_F(SelectedWordTypeTest, AFailureIsLoggedWithTheSentence)
{
    server.on("GET", path, {ServerResponse::json(500, json::Object{{"message", "boom"}})});
    const LogCapture log;
    EXPECT_FALSE(isSingleWord(QStringLiteral("a b"), QStringLiteral("a b")));
    const QStringList lines = log.linesOf(QStringLiteral("SelectedSentenceWordType"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("Failed to classify selected sentence: sentenceId=5, ")))
        << lines[0].toStdString();
}

} // namespace
