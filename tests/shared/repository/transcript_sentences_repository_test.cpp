// The sentence reads against the loopback server: the page query, paging until a short page or a
// page without new sentences, the time window, one sentence, and the export scope's pages.

#include "repository_test_support.h"
#include "shared/repository/transcript_sentences_repository.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::ServerResponse;

json::Array sentencesJson(qint64 first, qint64 count)
{
    json::Array array;
    for (qint64 id = first; id < first + count; ++id) {
        Sentence sentence;
        sentence.id = id;
        sentence.sentenceId = id;
        sentence.transcriptId = 7;
        sentence.text = QStringLiteral("s%1").arg(id);
        array.emplace_back(sentence.toJson());
    }
    return array;
}

qint64 queryNumber(const RecordedRequest &request, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(key).toLongLong();
}

class TranscriptSentencesRepositoryTest : public testing::RepositoryFixture
{
protected:
    TranscriptSentencesRepository repository() const
    {
        return TranscriptSentencesRepository(*client);
    }

    // A transcript of `total` sentences served in pages by `limit` and `offset`.
    void servePages(qint64 total)
    {
        server.setFallback([total](const RecordedRequest &request) {
            const qint64 offset = queryNumber(request, QStringLiteral("offset"));
            const qint64 limit = queryNumber(request, QStringLiteral("limit"));
            return ServerResponse::envelope(
                sentencesJson(offset, std::max<qint64>(0, std::min(limit, total - offset))));
        });
    }
};

TEST_F(TranscriptSentencesRepositoryTest, PageQueriesCarryOnlyWhatIsGiven)
{
    server.setFallback(
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Value(nullptr)); });
    EXPECT_TRUE(awaitTask(repository().fetchSentences(7, true)).isEmpty());
    EXPECT_EQ(server.requests().last().target, QByteArray("/transcript-sentences/7"));
    awaitTask(repository().fetchSentences(7, false, 50, 100));
    EXPECT_EQ(server.requests().last().target,
              QByteArray("/transcript-sentences/7?limit=50&offset=100&includeWords=false"));
    EXPECT_TRUE(awaitTask(repository().fetchSentencesWindow(7, 1000, 2500)).isEmpty());
    EXPECT_EQ(server.requests().last().target,
              QByteArray("/transcript-sentences-window/7?startMs=1000&endMs=2500"));
    EXPECT_EQ(awaitTask(repository().fetchSentenceById(9)), std::nullopt);
    EXPECT_EQ(server.requests().last().target, QByteArray("/transcript-sentences/sentence/9"));
}

TEST_F(TranscriptSentencesRepositoryTest, ReadsAndFailuresOfOnePage)
{
    server.on("GET", "/transcript-sentences/7",
              {ServerResponse::envelope(sentencesJson(1, 3)), testing::rejection("gone"),
               testing::rejection(""),
               ServerResponse::envelope(json::Array{json::Object{{"id", 1}}})});
    const QList<Sentence> page = awaitTask(repository().fetchSentences(7, true));
    ASSERT_EQ(page.size(), 3);
    EXPECT_EQ(page[2].text, QStringLiteral("s3"));
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().fetchSentences(7, true)); }),
              QStringLiteral("gone"));
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().fetchSentences(7, true)); }),
              QStringLiteral("Failed to fetch sentences"));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(repository().fetchSentences(7, true));
                }).startsWith(QStringLiteral("未知错误: ")));
    server.on("GET", "/transcript-sentences/sentence/9", {testing::rejection("")});
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().fetchSentenceById(9)); }),
              QStringLiteral("Failed to fetch sentence"));
}

TEST_F(TranscriptSentencesRepositoryTest, AllSentencesArePagedUntilAShortPage)
{
    const struct
    {
        qint64 total;
        QList<qint64> offsets;
    } cases[] = {{1234, {0, 500, 1000}}, {1000, {0, 500, 1000}}, {0, {0}}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.total);
        servePages(entry.total);
        const qsizetype before = server.requests().size();
        const QList<Sentence> all = awaitTask(repository().fetchAllSentences(7, false));
        ASSERT_EQ(all.size(), entry.total);
        if (entry.total > 0) {
            EXPECT_EQ(all.last().id, entry.total - 1);
        }
        QList<qint64> offsets;
        for (const RecordedRequest &request : server.requests().mid(before)) {
            EXPECT_EQ(QUrlQuery(QString::fromUtf8(request.query()))
                          .queryItemValue(QStringLiteral("includeWords")),
                      QStringLiteral("false"));
            offsets.append(queryNumber(request, QStringLiteral("offset")));
        }
        EXPECT_EQ(offsets, entry.offsets);
    }
}

TEST_F(TranscriptSentencesRepositoryTest, PagedReadsStopWhenTheServerIgnoresTheOffset)
{
    server.setFallback([](const RecordedRequest &request) {
        if (request.method == "POST")
            return ServerResponse::envelope(
                json::Object{{"scope", json::Object{{"sentenceCount", 2000}}},
                             {"sentences", sentencesJson(0, 500)}});
        return ServerResponse::envelope(sentencesJson(0, 500));
    });
    EXPECT_EQ(awaitTask(repository().fetchAllSentences(7)).size(), 1000);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(awaitTask(repository().fetchExportScope(7, {}, true)).sentences.size(), 1000);
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(TranscriptSentencesRepositoryTest, ExportScopeAsksAgainWhileTheCountIsNotReached)
{
    for (const qint64 count : {500, 700}) {
        SCOPED_TRACE(count);
        server.setFallback([count](const RecordedRequest &request) {
            const qint64 offset = request.jsonBody().as_object().at("offset").as_int64();
            return ServerResponse::envelope(json::Object{
                {"scope", json::Object{{"sentenceCount", count}, {"contentDurationMs", 9000.7}}},
                {"sentences", sentencesJson(offset, std::min<qint64>(500, count - offset))}});
        });
        const qsizetype before = server.requests().size();
        const ExportScopeSentences scope =
            awaitTask(repository().fetchExportScope(7, {3, 4}, false));
        EXPECT_EQ(scope.sentenceCount, count);
        EXPECT_EQ(scope.durationMs, 9000);
        EXPECT_EQ(scope.sentences.size(), count);
        const QList<RecordedRequest> sent = server.requests().mid(before);
        ASSERT_EQ(sent.size(), count == 500 ? 1 : 2);
        EXPECT_EQ(sent[0].body, QByteArray("{\"transcriptId\":7,\"segmentIds\":[3,4],"
                                           "\"includeWords\":false,\"limit\":500,\"offset\":0}"));
        if (sent.size() == 2) {
            EXPECT_EQ(sent[1].jsonBody().as_object().at("offset").as_int64(), 500);
        }
    }
}

TEST_F(TranscriptSentencesRepositoryTest, ExportScopeFailuresAndAnEmptySegmentList)
{
    server.on("POST", "/transcript-sentences/export-scope",
              {ServerResponse::envelope(json::Value(nullptr)), testing::rejection(""),
               ServerResponse::envelope(json::Object{{"sentences", json::Array{}}})});
    EXPECT_EQ(awaitTask(repository().fetchExportScope(7, {}, true)), ExportScopeSentences());
    EXPECT_EQ(server.requests().last().body,
              QByteArray("{\"transcriptId\":7,\"includeWords\":true,\"limit\":500,\"offset\":0}"));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(repository().fetchExportScope(7, {}, true));
                }).endsWith(QStringLiteral("Failed to fetch export scope")));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(repository().fetchExportScope(7, {}, true));
                }).contains(QStringLiteral("未知错误: ")));
}

} // namespace
} // namespace velmo
