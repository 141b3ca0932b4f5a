// The translation repository against the loopback server: request bodies and queries, the
// progress and export readers, and the streamed word explanation.

#include "repository_test_support.h"
#include "shared/repository/translate_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::ServerResponse;

QCoro::Task<QList<WordDetailStreamEvent>> readAll(WordDetailStream stream)
{
    QList<WordDetailStreamEvent> events;
    while (std::optional<WordDetailStreamEvent> event = co_await stream.next())
        events.append(std::move(*event));
    co_return events;
}

ServerResponse events(const QList<QByteArray> &lines)
{
    QByteArray body;
    for (const QByteArray &line : lines)
        body += "data: " + line + "\n\n";
    return ServerResponse::chunked({body});
}

WordDetailQuery query()
{
    WordDetailQuery query;
    query.word = QStringLiteral("run");
    query.transcriptId = QStringLiteral("7");
    query.wordType = QStringLiteral("word");
    return query;
}

class TranslateRepositoryTest : public testing::RepositoryFixture
{
protected:
    TranslateRepository repository() const { return TranslateRepository(*client); }

    QList<WordDetailStreamEvent> stream(const ServerResponse &answer)
    {
        server.on("POST", "/translate/word-detail/stream", {answer});
        return awaitTask(readAll(repository().getWordDetailStream(query(), std::nullopt)));
    }
};

TEST_F(TranslateRepositoryTest, RequestsCarryTheLanguageOnlyWhenGiven)
{
    WordDetailQuery both = query();
    both.sentenceId = 5;
    both.blockKey = QStringLiteral("b1");
    both.wordIndex = -1;
    both.sentence = QStringLiteral("");
    WordDetailQuery block = query();
    block.blockKey = QStringLiteral("b1");
    block.wordIndex = 2;
    block.sentence = QStringLiteral("I run.");
    WordDetailQuery plain = query();
    plain.sentenceId = 5;
    plain.blockKey = QStringLiteral("b1");
    plain.wordIndex = 2;
    const auto none = [](const RecordedRequest &) {
        return ServerResponse::envelope(json::Value(nullptr));
    };
    const QString empty;
    testing::expectRequests(
        server,
        {{"progress without language",
          [&] { awaitTask(repository().getTranscriptTranslationProgress(7, empty)); },
          {"GET", "/translate/transcript/7/progress", ""}},
         {"result with language",
          [&] { awaitTask(repository().getTranscriptTranslationResult(7, QStringLiteral("ja"))); },
          {"GET", "/translate/transcript/7/result?targetLanguage=ja", ""}},
         {"start",
          [&] { awaitTask(repository().startTranscriptTranslation(7, std::nullopt)); },
          {"POST", "/translate/transcript/start", "{\"transcriptId\":7}"}},
         {"existing",
          [&] { awaitTask(repository().getExistingTranslations({1, 2}, empty)); },
          {"POST", "/translate/sentences/existing", "{\"sentenceIds\":[1,2]}"}},
         {"translate one",
          [&] { awaitTask(repository().getOrTranslateSentence(3, QStringLiteral("en"))); },
          {"POST", "/translate/sentences/translate",
           "{\"sentenceIds\":[3],\"targetLanguage\":\"en\"}"}},
         {"word detail leaves out block key and index",
          [&] { awaitTask(repository().getWordDetail(plain)); },
          {"POST", "/translate/word-detail",
           "{\"word\":\"run\",\"transcriptId\":\"7\",\"wordType\":\"word\","
           "\"contextualLanguage\":true,\"sentenceId\":5}"}},
         {"standalone",
          [&] {
              awaitTask(repository().getStandaloneWordDetail(QStringLiteral("run"),
                                                             QStringLiteral("I run."),
                                                             QStringLiteral("word"), empty, 9));
          },
          {"POST", "/translate/word-detail/standalone",
           "{\"word\":\"run\",\"sentence\":\"I run.\",\"wordType\":\"word\","
           "\"contextualLanguage\":true,\"translationContextTranscriptId\":9}"}},
         {"morphology",
          [&] { awaitTask(repository().getWordMorphology(QStringLiteral("run"))); },
          {"POST", "/translate/word-morphology", "{\"word\":\"run\"}"}},
         {"export status",
          [&] { awaitTask(repository().getExportScopeTranslationStatus(7, {}, empty)); },
          {"POST", "/translate/transcript/export-status", "{\"transcriptId\":7}"}},
         {"export translate",
          [&] { awaitTask(repository().getExportScopeTranslations(7, {4}, QStringLiteral("ja"))); },
          {"POST", "/translate/transcript/export-translate",
           "{\"transcriptId\":7,\"segmentIds\":[4],\"targetLanguage\":\"ja\"}"}}},
        none);
    EXPECT_EQ(json::toText(json::Value(wordDetailRequestBody(both))),
              QByteArray("{\"word\":\"run\",\"transcriptId\":\"7\",\"wordType\":\"word\","
                         "\"contextualLanguage\":true}"));
    EXPECT_EQ(json::toText(json::Value(wordDetailRequestBody(block))),
              QByteArray("{\"word\":\"run\",\"transcriptId\":\"7\",\"wordType\":\"word\","
                         "\"contextualLanguage\":true,\"sentence\":\"I run.\",\"wordIndex\":2,"
                         "\"blockKey\":\"b1\"}"));
}

TEST_F(TranslateRepositoryTest, ProgressAndExportAnswersAreRead)
{
    server.on("GET", "/translate/transcript/7/progress",
              {ServerResponse::envelope(json::Object{{"percentage", 50}, {"total", 9.9}}),
               ServerResponse::envelope(json::Value(nullptr))});
    const TranslationProgress progress =
        awaitTask(repository().getTranscriptTranslationProgress(7, std::nullopt));
    EXPECT_EQ(progress.status, QStringLiteral("PENDING"));
    EXPECT_EQ(progress.percentage, 50.0);
    EXPECT_EQ(progress.total, 9);
    EXPECT_EQ(awaitTask(repository().getTranscriptTranslationProgress(7, std::nullopt)),
              TranslationProgress());
    server.on("POST", "/translate/transcript/start",
              {ServerResponse::envelope(json::Object{{"translateId", 4}})});
    EXPECT_EQ(awaitTask(repository().startTranscriptTranslation(7, std::nullopt)),
              (TranslationStart{TranslationProgress(), 4}));
    server.on("POST", "/translate/transcript/export-translate",
              {ServerResponse::envelope(
                   json::Object{{"translations", json::Array{}},
                                {"missingTranslationSentenceIds", json::Array{3, 4.0, "5"}}}),
               ServerResponse::envelope(json::Object{{"translations", 3}})});
    EXPECT_EQ(
        awaitTask(repository().getExportScopeTranslations(7, {}, std::nullopt)).missingSentenceIds,
        (QList<qint64>{3, 4}));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(repository().getExportScopeTranslations(7, {}, std::nullopt));
                }).contains(QStringLiteral("未知错误: ")));
    server.on("POST", "/translate/transcript/export-status",
              {ServerResponse::envelope(
                  json::Object{{"translation", json::Object{{"totalSentenceCount", 10},
                                                            {"translatedCount", 6},
                                                            {"usesLegacyModel", true}}}})});
    EXPECT_EQ(awaitTask(repository().getExportScopeTranslationStatus(7, {}, std::nullopt)),
              (ExportTranslationStatus{10, 6, 0, true}));
    EXPECT_EQ(TranslateRepository::exportReceiveTimeout, std::chrono::seconds(600));
}

TEST_F(TranslateRepositoryTest, FailuresThrowOrAreHidden)
{
    server.setFallback([](const RecordedRequest &) { return testing::rejection(""); });
    EXPECT_TRUE(awaitTask(repository().getExistingTranslations({1}, std::nullopt)).isEmpty());
    EXPECT_EQ(awaitTask(repository().getWordMorphology(QStringLiteral("run"))), std::nullopt);
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(repository().getOrTranslateSentence(1, std::nullopt));
                }).endsWith(QStringLiteral("Failed to get translate sentences")));
    EXPECT_EQ(plainMessage(
                  [&] { awaitTask(repository().getTranscriptTranslationResult(1, std::nullopt)); }),
              QStringLiteral("Failed to get translate result"));
    server.setFallback(
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Array{}); });
    EXPECT_EQ(awaitTask(repository().getOrTranslateSentence(1, std::nullopt)), std::nullopt);
}

TEST_F(TranslateRepositoryTest, StreamedDetailBuildsPartialsAndTheCompleteDetail)
{
    WordTranslate done;
    done.word = QStringLiteral("ran");
    const QList<WordDetailStreamEvent> got = stream(events(
        {"{\"type\":\"start\"}", "{\"type\":\"text-delta\",\"delta\":\"x\"}",
         "{\"type\":\"partial\",\"object\":{\"text\":\"\",\"coreMeaning\":\"move\","
         "\"commonUsages\":[{\"expression\":\"run up\",\"meaning\":\"rise\"},3,"
         "{\"expression\":\"run\"}]}}",
         "{\"type\":\"partial\",\"object\":7}", "{\"type\":\"other\"}",
         "{\"type\":\"complete\",\"payload\":" + json::toText(json::Value(done.toJson())) + "}",
         "{\"type\":\"partial\",\"object\":{\"text\":\"runs\",\"phonetic\":\"rʌn\"}}"}));
    ASSERT_EQ(got.size(), 3);
    const WordTranslate &first = got[0].payload();
    EXPECT_EQ(first.word, QStringLiteral("run"));
    EXPECT_EQ(first.phonetic, QString());
    EXPECT_EQ(first.meaning, QStringLiteral("move"));
    EXPECT_EQ(first.chineseMeaning, QStringLiteral("move"));
    EXPECT_EQ(first.contextExplanation, QString());
    ASSERT_EQ(first.commonUsages.size(), 1);
    EXPECT_EQ(first.commonUsages[0].expression, QStringLiteral("run up"));
    EXPECT_TRUE(got[1].isDone());
    EXPECT_EQ(got[1].payload(), done);
    EXPECT_EQ(got[2].payload().word, QStringLiteral("runs"));
    EXPECT_EQ(got[2].payload().phonetic, QStringLiteral("rʌn"));
    EXPECT_EQ(json::Value(server.requests().last().jsonBody()),
              json::Value(wordDetailRequestBody(query())));
}

TEST_F(TranslateRepositoryTest, StreamEndsQuietlyOrWithAPlainError)
{
    EXPECT_TRUE(stream(events({"{\"type\":\"start\"}", "{\"type\":\"text-delta\",\"delta\":\"a\"}",
                               "{\"type\":\"finish\"}"}))
                    .isEmpty());
    const struct
    {
        const char *name;
        ServerResponse answer;
        QString message;
    } cases[] = {
        {"numeric message", events({"{\"type\":\"error\",\"message\":42}"}), QStringLiteral("42")},
        {"no message", events({"{\"type\":\"error\"}"}),
         QStringLiteral("Word detail stream error")},
        {"failed request", ServerResponse::json(400, json::Object{{"message", "busy"}}),
         QStringLiteral("busy")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(plainMessage([&] { stream(entry.answer); }), entry.message);
    }
    CancelToken token;
    token.cancel();
    server.on("POST", "/translate/word-detail/stream",
              {events({"{\"type\":\"partial\",\"object\":{}}"})});
    EXPECT_TRUE(awaitTask(readAll(repository().getWordDetailStream(query(), token))).isEmpty());
}

} // namespace
} // namespace velmo
