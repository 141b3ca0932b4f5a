// The word book, its tags and vocabulary feedback against the loopback server: the catalog form
// read on the worker, the request bodies, the tag list built from its links, and the failures.

#include "repository_test_support.h"
#include "shared/repository/user_words_repository.h"
#include "shared/repository/vocabulary_feedback_repository.h"
#include "shared/repository/word_tags_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::sampleTime;
using testing::ServerResponse;
using testing::WireRequest;

// A word as the server sends it, with `extra` members on top.
json::Object wordJson(qint64 id, json::Object extra = {})
{
    json::Object word{{"id", id},
                      {"word", "run"},
                      {"createdAt", "2026-01-05T09:00:00.000Z"},
                      {"updatedAt", "2026-01-05T09:00:00.000Z"},
                      {"type", "word"}};
    for (const auto &member : extra)
        word[member.key()] = member.value();
    return word;
}

UserWord sampleWord(qint64 id)
{
    return UserWord::fromJson(wordJson(id));
}

class WordBookRepositoryTest : public testing::RepositoryFixture
{
protected:
    UserWordsRepository words() const { return UserWordsRepository(*client); }
    WordTagsRepository tags() const { return WordTagsRepository(*client); }
    VocabularyFeedbackRepository feedback() const { return VocabularyFeedbackRepository(*client); }
};

TEST_F(WordBookRepositoryTest, CatalogElementsGetTheirVocabularyFromTheTopLevel)
{
    Vocabulary onlyFrequency;
    onlyFrequency.frq = 0;
    Vocabulary full;
    full.level = QStringLiteral("B1");
    full.pos = QStringLiteral("v");
    full.phonetic = QStringLiteral("rʌn");
    full.americanPhonetic = QStringLiteral("rʌn");
    full.britishPhonetic = QStringLiteral("rʌn");
    full.frq = 120;
    full.tags = QStringList{QStringLiteral("cet4")};
    Vocabulary onlyTags;
    onlyTags.tags = QStringList{QStringLiteral("gre")};
    const json::Object ownVocabulary{{"level", "C2"}, {"translations", json::Array{}}};
    const struct
    {
        const char *name;
        json::Object extra;
        std::optional<Vocabulary> vocabulary;
    } cases[] = {
        {"frq 0 alone", {{"frq", 0}}, onlyFrequency},
        {"every value",
         {{"level", "B1"},
          {"pos", "v"},
          {"phonetic", "rʌn"},
          {"americanPhonetic", "rʌn"},
          {"britishPhonetic", "rʌn"},
          {"frq", 120},
          {"tags", json::Array{"cet4"}}},
         full},
        {"tags alone", {{"tags", json::Array{"gre"}}}, onlyTags},
        {"only an empty tags list", {{"tags", json::Array{}}}, std::nullopt},
        {"nulls only", {{"level", nullptr}, {"tags", nullptr}}, std::nullopt},
        {"an own vocabulary without top-level values",
         {{"vocabulary", ownVocabulary}},
         std::nullopt},
        {"an own vocabulary is replaced",
         {{"vocabulary", ownVocabulary}, {"frq", 0}},
         onlyFrequency},
        {"an unreadable own vocabulary is replaced", {{"vocabulary", "x"}}, std::nullopt},
    };
    json::Array catalog;
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        catalog.emplace_back(wordJson(i + 1, cases[i].extra));
    server.on("GET", "/user-words/catalog", {ServerResponse::envelope(catalog)});
    const QList<UserWord> read = awaitTask(words().fetchCatalog());
    ASSERT_EQ(read.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(read[i].id, i + 1);
        EXPECT_EQ(read[i].vocabulary, cases[i].vocabulary);
    }
    onlyGet("/user-words/catalog");
}

TEST_F(WordBookRepositoryTest, AMalformedCatalogFailsAsAWhole)
{
    const struct
    {
        const char *name;
        json::Value data;
    } cases[] = {
        {"an object for the list", json::Object{{"words", json::Array{}}}},
        {"tags that are not a list", json::Array{wordJson(1), wordJson(2, {{"tags", "gre"}})}},
        {"an element that is not an object", json::Array{wordJson(1), 7}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/user-words/catalog", {ServerResponse::envelope(entry.data)});
        EXPECT_TRUE(plainMessage([&] {
                        awaitTask(words().fetchCatalog());
                    }).startsWith(QStringLiteral("未知错误: ")));
    }
    server.on("GET", "/user-words/catalog",
              {ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}})});
    EXPECT_EQ(plainMessage([&] { awaitTask(words().fetchCatalog()); }),
              QStringLiteral("Failed to fetch catalog"));
}

TEST_F(WordBookRepositoryTest, WordOperationsSendTheirRequests)
{
    const BookWordContext book{QStringLiteral("run"),
                               QStringLiteral("bk1"),
                               QStringLiteral("ch/1.xhtml"),
                               QStringLiteral("p3"),
                               3,
                               QStringLiteral("I run.")};
    using Source = UserWordsRepository::AddWordSource;
    testing::expectRequests(
        server,
        {
            {"all", [&] { EXPECT_EQ(awaitTask(words().fetchAllWords()), QList{sampleWord(1)}); },
             WireRequest{"GET", "/user-words/all", ""}},
            {"detail", [&] { EXPECT_EQ(awaitTask(words().fetchWordDetail(9)), sampleWord(1)); },
             WireRequest{"GET", "/user-words/9", ""}},
            {"by word, one segment",
             [&] { awaitTask(words().getUserWordByWord(QStringLiteral("a/b c"))); },
             WireRequest{"GET", "/user-words/word/a%2Fb%20c", ""}},
            {"by word with a language",
             [&] {
                 awaitTask(words().getUserWordByWord(QStringLiteral("über"), QStringLiteral("de")));
             },
             WireRequest{"GET", "/user-words/word/%C3%BCber?language=de", ""}},
            {"add with a sentence and a book",
             [&] {
                 awaitTask(words().addWord(QStringLiteral("run"), 42, QStringLiteral("word"),
                                           Source{QString(), QString(), 17, book}));
             },
             WireRequest{"POST", "/user-words/add",
                         R"({"word":"run","transcriptId":42,"type":"word","phonetic":"",)"
                         R"("sentenceId":17})"}},
            {"add from a book",
             [&] {
                 awaitTask(words().addWord(
                     QStringLiteral("run"), 42, QStringLiteral("phrase"),
                     Source{std::nullopt, QStringLiteral("en"), std::nullopt, book}));
             },
             WireRequest{"POST", "/user-words/add",
                         R"({"word":"run","transcriptId":42,"type":"phrase","sourceLanguage":"en",)"
                         R"("bookContext":{"bookKey":"bk1","chapterHref":"ch/1.xhtml",)"
                         R"("blockKey":"p3","blockIndex":3,"blockText":"I run."}})"}},
            {"add without a source",
             [&] { awaitTask(words().addWord(QStringLiteral("run"), 42, QStringLiteral("word"))); },
             WireRequest{"POST", "/user-words/add",
                         R"({"word":"run","transcriptId":42,"type":"word"})"}},
            {"standalone",
             [&] {
                 awaitTask(words().addStandaloneWord(QString(), QStringLiteral("word"),
                                                     QStringLiteral("run")));
             },
             WireRequest{"POST", "/user-words/add-standalone", R"({"word":"run","type":"word"})"}},
            {"standalone with a language",
             [&] {
                 awaitTask(words().addStandaloneWord(QStringLiteral("ja"), QStringLiteral("word"),
                                                     QStringLiteral("走る")));
             },
             WireRequest{"POST", "/user-words/add-standalone",
                         R"({"word":"走る","type":"word","sourceLanguage":"ja"})"}},
            {"mastered", [&] { awaitTask(words().markAsMastered(9)); },
             WireRequest{"PATCH", "/user-words/master", R"({"wordId":9})"}},
            {"unmastered", [&] { awaitTask(words().markAsUnmastered(9)); },
             WireRequest{"PATCH", "/user-words/unmaster", R"({"wordId":9})"}},
            {"dismiss", [&] { awaitTask(words().dismissAnchor(4)); },
             WireRequest{"PATCH", "/user-words/anchors/4/dismiss", ""}},
            {"delete one", [&] { awaitTask(words().deleteWord(9)); },
             WireRequest{"DELETE", "/user-words/9", ""}},
            {"delete many",
             [&] { EXPECT_EQ(awaitTask(words().deleteWords({3, 1, 3, 2})), (QSet<qint64>{1, 2})); },
             WireRequest{"POST", "/word-tags/delete-words", R"({"wordIds":[3,1,2]})"}},
        },
        [](const RecordedRequest &request) {
            if (request.path() == "/user-words/all")
                return ServerResponse::envelope(json::Array{wordJson(1)});
            if (request.path() == "/word-tags/delete-words")
                return ServerResponse::envelope(json::Object{{"deletedIds", json::Array{1, 2}}});
            if (request.path().endsWith("/dismiss") || request.method == "DELETE")
                return ServerResponse::envelope(json::Object{});
            return ServerResponse::envelope(wordJson(1));
        });
}

TEST_F(WordBookRepositoryTest, WordFailuresThrowTheMessageOrTheirText)
{
    const struct
    {
        const char *name;
        std::function<void()> call;
        QString fallback;
    } cases[] = {
        {"all", [&] { awaitTask(words().fetchAllWords()); },
         QStringLiteral("Failed to fetch all words")},
        {"detail", [&] { awaitTask(words().fetchWordDetail(9)); },
         QStringLiteral("Failed to fetch word detail")},
        {"by word", [&] { awaitTask(words().getUserWordByWord(QStringLiteral("run"))); },
         QStringLiteral("Failed to get user word")},
        {"add",
         [&] { awaitTask(words().addWord(QStringLiteral("run"), 1, QStringLiteral("word"))); },
         QStringLiteral("Failed to add word")},
        {"standalone",
         [&] {
             awaitTask(
                 words().addStandaloneWord({}, QStringLiteral("word"), QStringLiteral("run")));
         },
         QStringLiteral("Failed to add word")},
        {"mastered", [&] { awaitTask(words().markAsMastered(9)); },
         QStringLiteral("Failed to mark word as mastered")},
        {"unmastered", [&] { awaitTask(words().markAsUnmastered(9)); },
         QStringLiteral("Failed to mark word as unmastered")},
        {"dismiss", [&] { awaitTask(words().dismissAnchor(4)); },
         QStringLiteral("Failed to dismiss anchor")},
        {"delete one", [&] { awaitTask(words().deleteWord(9)); },
         QStringLiteral("Failed to delete word")},
        {"delete many", [&] { awaitTask(words().deleteWords({1})); }, QString()},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.setFallback(
            [](const RecordedRequest &) { return testing::rejection("word locked"); });
        EXPECT_EQ(plainMessage(entry.call), QStringLiteral("word locked"));
        server.setFallback([](const RecordedRequest &) {
            return ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}});
        });
        EXPECT_EQ(plainMessage(entry.call), entry.fallback);
        // Even the operations that ignore their data need some.
        server.setFallback(
            [](const RecordedRequest &) { return ServerResponse::envelope(nullptr); });
        EXPECT_TRUE(plainMessage(entry.call).startsWith(QStringLiteral("未知错误: ")));
    }
}

json::Object tagListData(json::Array links)
{
    return json::Object{
        {"tags",
         json::Array{json::Object{{"id", 1}, {"name", "verbs"}},
                     json::Object{{"id", 2}, {"name", "food"}, {"wordIds", json::Array{99}}},
                     json::Object{{"id", 3}, {"name", "empty"}}}},
        {"links", std::move(links)}};
}

TEST_F(WordBookRepositoryTest, TagsCarryTheirLinksInAnswerOrder)
{
    json::Object withSnips = tagListData(json::Array{
        json::Object{{"tagId", 2}, {"wordId", 7}}, json::Object{{"tagId", 1}, {"wordId", 5}},
        json::Object{{"tagId", 2}, {"wordId", 3}}, json::Object{{"tagId", 2}, {"wordId", 7}},
        json::Object{{"tagId", 8}, {"wordId", 1}}});
    withSnips["sentenceLinks"] = json::Array{json::Object{{"tagId", 3}, {"snipId", 40}},
                                             json::Object{{"tagId", 3}, {"snipId", 41}},
                                             json::Object{{"tagId", 9}, {"snipId", 42}}};
    json::Object nullSnips = tagListData(json::Array{});
    nullSnips["sentenceLinks"] = nullptr;
    server.on("GET", "/word-tags",
              {ServerResponse::envelope(withSnips), ServerResponse::envelope(tagListData({})),
               ServerResponse::envelope(nullSnips)});
    EXPECT_EQ(awaitTask(tags().fetch()),
              (QList<PersonalWordTag>{{1, QStringLiteral("verbs"), {5}, {}},
                                      {2, QStringLiteral("food"), {7, 3, 7}, {}},
                                      {3, QStringLiteral("empty"), {}, {40, 41}}}));
    const QList<PersonalWordTag> bare{{1, QStringLiteral("verbs"), {}, {}},
                                      {2, QStringLiteral("food"), {}, {}},
                                      {3, QStringLiteral("empty"), {}, {}}};
    EXPECT_EQ(awaitTask(tags().fetch()), bare);
    EXPECT_EQ(awaitTask(tags().fetch()), bare);
}

TEST_F(WordBookRepositoryTest, AMalformedTagListFailsWithTheClientsMessage)
{
    json::Object noLinks = tagListData({});
    noLinks.erase("links");
    const struct
    {
        const char *name;
        ServerResponse answer;
    } cases[] = {
        {"a tag id as text", ServerResponse::envelope(tagListData(
                                 json::Array{json::Object{{"tagId", "1"}, {"wordId", 5}}}))},
        {"no links", ServerResponse::envelope(noLinks)},
        {"no data", ServerResponse::envelope(nullptr)},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/word-tags", {entry.answer});
        EXPECT_TRUE(plainMessage([&] {
                        awaitTask(tags().fetch());
                    }).startsWith(QStringLiteral("未知错误: ")));
    }
}

TEST_F(WordBookRepositoryTest, TagOperationsSendTheirRequests)
{
    const json::Object applied{{"links", json::Array{json::Object{{"wordId", 7}, {"tagId", 2}}}}};
    testing::expectRequests(
        server,
        {
            {"create", [&] { awaitTask(tags().create(QStringLiteral("verbs"))); },
             WireRequest{"POST", "/word-tags", R"({"name":"verbs"})"}},
            {"rename", [&] { awaitTask(tags().rename(2, QStringLiteral("meals"))); },
             WireRequest{"PATCH", "/word-tags/2", R"({"name":"meals"})"}},
            {"remove", [&] { awaitTask(tags().remove(2)); },
             WireRequest{"DELETE", "/word-tags/2", ""}},
            {"tag words", [&] { awaitTask(tags().updateWords({5, 6}, {2}, false)); },
             WireRequest{"POST", "/word-tags/batch",
                         R"({"wordIds":[5,6],"tagIds":[2],"action":"add"})"}},
            {"untag words and snips",
             [&] { awaitTask(tags().updateWords({}, {2, 3}, true, {40})); },
             WireRequest{"POST", "/word-tags/batch",
                         R"({"wordIds":[],"snipIds":[40],"tagIds":[2,3],"action":"remove"})"}},
            {"suggest",
             [&] {
                 EXPECT_EQ(awaitTask(tags().suggest(QStringLiteral("zh"))),
                           (WordTagSuggestions{QStringLiteral("ready"),
                                               {{{2, 7},
                                                 QStringLiteral("a verb"),
                                                 QStringLiteral("verbs"),
                                                 QStringLiteral("run")}}}));
             },
             WireRequest{"POST", "/word-tags/suggest", R"({"language":"zh"})"}},
            {"apply",
             [&] {
                 EXPECT_EQ(awaitTask(tags().applySuggestions({{2, 7}, {3, 8}}, false)),
                           QList<WordTagLink>{(WordTagLink{2, 7})});
             },
             WireRequest{
                 "POST", "/word-tags/suggestions/apply",
                 R"({"links":[{"wordId":7,"tagId":2},{"wordId":8,"tagId":3}],"remove":false})"}},
            {"take back", [&] { awaitTask(tags().applySuggestions({{2, 7}}, true)); },
             WireRequest{"POST", "/word-tags/suggestions/apply",
                         R"({"links":[{"wordId":7,"tagId":2}],"remove":true})"}},
            {"feedback with every value",
             [&] {
                 VocabularyFeedbackReport report{
                     QStringLiteral("run"),
                     QStringLiteral("7d1f4a2e-0000-4000-8000-000000000001"),
                     {VocabularyFeedbackType::meaning, VocabularyFeedbackType::wordForms},
                     json::Object{{"definition", "to go"}},
                     QStringLiteral("en"),
                     QStringLiteral("wrong sense"),
                     42,
                     17,
                     3,
                     QStringLiteral("p3"),
                     QStringLiteral("I run.")};
                 awaitTask(feedback().submit(report));
             },
             WireRequest{"POST", "/vocabulary-feedback",
                         R"({"requestId":"7d1f4a2e-0000-4000-8000-000000000001","word":"run",)"
                         R"("types":["meaning","word_forms"],"snapshot":{"definition":"to go"},)"
                         R"("language":"en","note":"wrong sense","transcriptId":42,)"
                         R"("sentenceId":17,"wordIndex":3,"blockKey":"p3","sentence":"I run."})"}},
            {"feedback without types or note",
             [&] {
                 VocabularyFeedbackReport report;
                 report.word = QStringLiteral("run");
                 report.requestId = QStringLiteral("r1");
                 awaitTask(feedback().submit(report));
             },
             WireRequest{"POST", "/vocabulary-feedback",
                         R"({"requestId":"r1","word":"run","types":[],"snapshot":{}})"}},
        },
        [&](const RecordedRequest &request) {
            if (request.path() == "/word-tags/suggest")
                return ServerResponse::envelope(
                    json::Object{{"status", "ready"},
                                 {"suggestions", json::Array{json::Object{{"wordId", 7},
                                                                          {"tagId", 2},
                                                                          {"word", "run"},
                                                                          {"tagName", "verbs"},
                                                                          {"reason", "a verb"}}}}});
            if (request.path() == "/word-tags/suggestions/apply")
                return ServerResponse::envelope(applied);
            return ServerResponse::envelope(nullptr);
        });
}

TEST_F(WordBookRepositoryTest, TagAndFeedbackFailuresCarryTheServersMessageAlone)
{
    const struct
    {
        const char *name;
        std::function<void()> call;
    } cases[] = {
        {"create", [&] { awaitTask(tags().create(QStringLiteral("verbs"))); }},
        {"rename", [&] { awaitTask(tags().rename(2, QStringLiteral("x"))); }},
        {"remove", [&] { awaitTask(tags().remove(2)); }},
        {"batch", [&] { awaitTask(tags().updateWords({1}, {2}, false)); }},
        {"suggest", [&] { awaitTask(tags().suggest(QStringLiteral("en"))); }},
        {"apply", [&] { awaitTask(tags().applySuggestions({}, false)); }},
        {"feedback", [&] { awaitTask(feedback().submit({})); }},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.setFallback(
            [](const RecordedRequest &) { return testing::rejection("tag exists"); });
        EXPECT_EQ(plainMessage(entry.call), QStringLiteral("tag exists"));
        server.setFallback([](const RecordedRequest &) {
            return ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}});
        });
        EXPECT_EQ(plainMessage(entry.call), QString());
    }
    // Only the reading operations need data.
    server.setFallback([](const RecordedRequest &) { return ServerResponse::envelope(nullptr); });
    awaitTask(tags().create(QStringLiteral("verbs")));
    awaitTask(feedback().submit({}));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(tags().suggest(QStringLiteral("en")));
                }).startsWith(QStringLiteral("未知错误: ")));
}

TEST(PersonalWordTagTest, ReadsWritesAndPrints)
{
    const PersonalWordTag tag{3, QStringLiteral("verbs"), {1, 2}, {}};
    EXPECT_EQ(json::toText(json::Value(tag.toJson())),
              QByteArray(R"({"id":3,"name":"verbs","wordIds":[1,2],"snipIds":[]})"));
    EXPECT_EQ(PersonalWordTag::fromJson(tag.toJson()), tag);
    EXPECT_EQ(
        PersonalWordTag::fromJson(json::Object{
            {"id", 3.7}, {"name", "verbs"}, {"wordIds", json::Array{1, 2}}, {"snipIds", nullptr}}),
        tag);
    EXPECT_NE(tag, (PersonalWordTag{3, QStringLiteral("verbs"), {2, 1}, {}}));
    EXPECT_EQ(qHash(tag), qHash(PersonalWordTag::fromJson(tag.toJson())));
    EXPECT_EQ(tag.toString(),
              QStringLiteral("PersonalWordTag(id: 3, name: verbs, wordIds: [1, 2], snipIds: [])"));
    EXPECT_THROW(PersonalWordTag::fromJson(json::Object{{"id", 3}}), std::exception);
}

} // namespace
} // namespace velmo
