// The book repositories over the loopback server: the overview with its stored web-article copy
// (network test, the 3 s deadline on the fake clock, what each answer does to the copy), the
// position groups, the mirrored position and language, and the local-book registrations.
#include "repository_test_support.h"
#include "shared/repository/book_repository.h"
#include "shared/storage/preferences_store.h"
#include "shared/storage/web_article_overview_storage.h"
#include "support/fake_connectivity_monitor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::RecordedRequest;
using testing::ServerResponse;

const QString kUser = QStringLiteral("u1");

// An overview answer of a web article of `kUser`.
json::Object articleOverview(const char *name, bool withChapters = true)
{
    json::Object overview{
        {"transcript", json::Object{{"id", 7}, {"name", name}, {"userId", "u1"}}},
        {"book", json::Object{{"id", 1},
                              {"transcriptId", 7},
                              {"title", "Article"},
                              {"source", "web_article"},
                              {"language", "en"}}},
    };
    if (withChapters)
        overview["chapters"] = json::Array{json::Object{{"id", 3},
                                                        {"transcriptId", 7},
                                                        {"index", 0},
                                                        {"startTime", 0.0},
                                                        {"endTime", 10.0},
                                                        {"startSentenceId", 1},
                                                        {"endSentenceId", 2}}};
    return overview;
}

class BookRepositoryTest : public testing::RepositoryFixture
{
protected:
    void SetUp() override
    {
        RepositoryFixture::SetUp();
        preferences = PreferencesStore::open(dir.filePath(QStringLiteral("preferences.json")));
        overviews = std::make_unique<WebArticleOverviewStorage>(*preferences);
    }

    BookRepository books(std::optional<QString> userId = kUser)
    {
        return BookRepository(*client, overviews.get(), std::move(userId),
                              [this] { return BookRepository::hasNetworkVia(connectivity); });
    }

    void storeCopy(const json::Object &overview)
    {
        static_cast<void>(
            preferences->setString(WebArticleOverviewStorage::keyOf(kUser, 7),
                                   QString::fromUtf8(json::toText(json::Value(overview)))));
    }

    std::optional<json::Object> storedCopy()
    {
        return testing::awaitTask(overviews->read(kUser, 7));
    }

    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<WebArticleOverviewStorage> overviews;
    testing::FakeConnectivityMonitor connectivity;
};

TEST_F(BookRepositoryTest, AReadableCopyStandsInWithoutARequestWhenAskedOrOffline)
{
    storeCopy(articleOverview("stored"));
    server.on("GET", "/book/7", {ServerResponse::envelope(articleOverview("fresh"))});

    const BookOverview preferred =
        testing::awaitTask(books().fetchOverview(7, std::nullopt, /*preferOffline=*/true));
    EXPECT_EQ(preferred.transcript.name, QStringLiteral("stored"));
    EXPECT_EQ(preferred.chapters.size(), 1);

    connectivity.kinds = {ConnectionKind::none};
    EXPECT_EQ(testing::awaitTask(books().fetchOverview(7)).transcript.name,
              QStringLiteral("stored"));
    EXPECT_TRUE(server.requests().isEmpty());

    // A network test that fails counts as a network.
    connectivity.failing = true;
    EXPECT_EQ(testing::awaitTask(books().fetchOverview(7)).transcript.name,
              QStringLiteral("fresh"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(BookRepositoryTest, ASilentServerGivesTheCopyAfterThreeSecondsAndItsLateAnswerIsDropped)
{
    storeCopy(articleOverview("stored"));
    server.on("GET", "/book/7",
              {ServerResponse::held(ServerResponse::envelope(articleOverview("late")))});

    QCoro::Task<BookOverview> fetch = books().fetchOverview(7);
    ASSERT_TRUE(server.waitForRequests(1));
    advanceWhenDueIn(3000ms);
    EXPECT_EQ(testing::awaitTask(std::move(fetch)).transcript.name, QStringLiteral("stored"));

    server.releaseHeld();
    QCoreApplication::processEvents();
    ASSERT_TRUE(storedCopy());
    EXPECT_EQ(json::toQString(storedCopy()->at("transcript").at("name").get_string()),
              QStringLiteral("stored"));
}

TEST_F(BookRepositoryTest, EachAnswerDoesItsOwnThingToTheCopy)
{
    struct Case
    {
        const char *name;
        ServerResponse answer;
        bool throws;
        // The stored transcript name afterwards; none when the copy is gone.
        std::optional<QString> stored;
    };
    const QList<Case> cases{
        {"401 deletes", ServerResponse::json(401, json::Object{{"message", "signed out"}}), true,
         std::nullopt},
        {"a rejection deletes", testing::rejection("gone"), true, std::nullopt},
        // 501: a server error the client does not retry.
        {"a server error keeps", ServerResponse::json(501, json::Object{{"message", "boom"}}), true,
         QStringLiteral("stored")},
        {"a success replaces", ServerResponse::envelope(articleOverview("fresh")), false,
         QStringLiteral("fresh")},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        storeCopy(articleOverview("stored"));
        server.on("GET", "/book/7", {entry.answer});
        if (entry.throws) {
            const QString message =
                testing::plainMessage([&] { testing::awaitTask(books().fetchOverview(7)); });
            EXPECT_FALSE(message.isEmpty());
        } else {
            testing::awaitTask(books().fetchOverview(7));
        }
        const std::optional<json::Object> copy = storedCopy();
        ASSERT_EQ(copy.has_value(), entry.stored.has_value());
        if (copy) {
            EXPECT_EQ(json::toQString(copy->at("transcript").at("name").get_string()),
                      *entry.stored);
        }
    }
}

TEST_F(BookRepositoryTest, A401ThrowsTheFailuresMessage)
{
    storeCopy(articleOverview("stored"));
    server.on("GET", "/book/7",
              {ServerResponse::json(401, json::Object{{"message", "signed out"}})});
    EXPECT_EQ(testing::plainMessage([&] { testing::awaitTask(books().fetchOverview(7)); }),
              QStringLiteral("signed out"));
}

TEST_F(BookRepositoryTest, WithoutAnOfflineUserTheStoreIsUntouchedAndThereIsNoLimit)
{
    storeCopy(articleOverview("stored"));
    const QString before = *preferences->getString(WebArticleOverviewStorage::keyOf(kUser, 7));
    server.on("GET", "/book/7",
              {ServerResponse::held(ServerResponse::envelope(articleOverview("fresh")))});

    QCoro::Task<BookOverview> fetch = books(std::nullopt).fetchOverview(7);
    ASSERT_TRUE(server.waitForRequests(1));
    // Well past the copy's 3 s deadline, and short of the client's 10 s connect time-out, which
    // may still be running while the request's sending is being reported.
    clock.advance(5s);
    server.releaseHeld();
    EXPECT_EQ(testing::awaitTask(std::move(fetch)).transcript.name, QStringLiteral("fresh"));
    EXPECT_EQ(*preferences->getString(WebArticleOverviewStorage::keyOf(kUser, 7)), before);

    // The argument's user id counts as the repository's.
    server.on("GET", "/book/7", {ServerResponse::envelope(articleOverview("argument"))});
    testing::awaitTask(books(std::nullopt).fetchOverview(7, kUser));
    EXPECT_EQ(json::toQString(storedCopy()->at("transcript").at("name").get_string()),
              QStringLiteral("argument"));
}

TEST_F(BookRepositoryTest, AnUnreadableCopyIsRemovedAndMissingChaptersReadAsNone)
{
    json::Object unreadable = articleOverview("stored");
    unreadable["transcript"].as_object().erase("name");
    storeCopy(unreadable);
    connectivity.kinds = {ConnectionKind::none};
    server.on("GET", "/book/7",
              {ServerResponse::json(501, json::Object{{"message", "boom"}}),
               ServerResponse::envelope(articleOverview("fresh", /*withChapters=*/false))});

    EXPECT_EQ(testing::plainMessage([&] { testing::awaitTask(books().fetchOverview(7)); }),
              QStringLiteral("boom"));
    EXPECT_FALSE(preferences->containsKey(WebArticleOverviewStorage::keyOf(kUser, 7)));

    const BookOverview overview = testing::awaitTask(books().fetchOverview(7));
    EXPECT_TRUE(overview.chapters.isEmpty());
    // The stored copy is the answer's data as it came.
    EXPECT_EQ(*storedCopy(), articleOverview("fresh", false));
    EXPECT_EQ(testing::awaitTask(books().fetchOverview(7, std::nullopt, true)), overview);
}

TEST_F(BookRepositoryTest, ProgressSendsTheCompleteGroupsOnly)
{
    struct Case
    {
        const char *name;
        BookProgressUpdate update;
        const char *body;
    };
    const QList<Case> cases{
        {"nothing", {.transcriptId = 7}, "{}"},
        {"page",
         {.transcriptId = 7, .pageIndex = 4, .bookProgress = 0.5},
         R"({"pageIndex":4,"bookProgress":0.5})"},
        {"page with a chapter",
         {.transcriptId = 7,
          .chapterHref = QStringLiteral("c.xhtml"),
          .pageIndex = 4,
          .bookProgress = 0.5},
         "{}"},
        {"page with an outline",
         {.transcriptId = 7, .outlineId = 2, .pageIndex = 4, .bookProgress = 0.5},
         "{}"},
        {"local without page or offset",
         {.transcriptId = 7,
          .chapterHref = QStringLiteral("c.xhtml"),
          .chapterIndex = 1,
          .blockKey = QStringLiteral("b"),
          .blockIndex = 2,
          .bookProgress = 0.25},
         R"({"chapterHref":"c.xhtml","chapterIndex":1,"blockKey":"b","blockIndex":2,"bookProgress":0.25})"},
        {"sentence, local and time",
         {.transcriptId = 7,
          .outlineId = 2,
          .sentenceIndex = 9,
          .chapterHref = QStringLiteral("c"),
          .chapterIndex = 1,
          .blockKey = QStringLiteral("b"),
          .blockIndex = 2,
          .pageIndex = 3,
          .scrollOffset = 1.5,
          .bookProgress = 0.25,
          .readTimeSeconds = 30},
         R"({"outlineId":2,"sentenceIndex":9,"chapterHref":"c","chapterIndex":1,"blockKey":"b","blockIndex":2,"pageIndex":3,"scrollOffset":1.5,"bookProgress":0.25,"readTimeSeconds":30})"},
    };
    server.setFallback([](const RecordedRequest &) { return ServerResponse::envelope(nullptr); });
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        testing::awaitTask(books().saveProgress(entry.update));
        ASSERT_FALSE(server.requests().isEmpty());
        EXPECT_EQ(testing::wireRequest(server.requests().last()),
                  (testing::WireRequest{"POST", "/book/7/progress", entry.body}));
    }
}

TEST_F(BookRepositoryTest, PositionAndLanguageReachTheCopyOnlyAfterTheServerAccepted)
{
    storeCopy(articleOverview("stored"));
    const BookProgressUpdate local{.transcriptId = 7,
                                   .chapterHref = QStringLiteral("c"),
                                   .chapterIndex = 1,
                                   .blockKey = QStringLiteral("b"),
                                   .blockIndex = 2,
                                   .bookProgress = 0.25};
    server.on("POST", "/book/7/progress",
              {testing::rejection("no"), ServerResponse::envelope(nullptr)});
    server.on("PATCH", "/book/7/language",
              {testing::rejection("no"), ServerResponse::envelope(json::Object{})});

    EXPECT_EQ(testing::plainMessage([&] { testing::awaitTask(books().saveProgress(local)); }),
              QStringLiteral("no"));
    EXPECT_EQ(testing::plainMessage(
                  [&] { testing::awaitTask(books().updateLanguage(7, QStringLiteral("fr"))); }),
              QStringLiteral("no"));
    EXPECT_EQ(*storedCopy(), articleOverview("stored"));

    testing::awaitTask(books().saveProgress(local));
    testing::awaitTask(books().updateLanguage(7, QStringLiteral("fr")));
    const json::Object copy = *storedCopy();
    BookProgress mirrored;
    mirrored.transcriptId = 7;
    mirrored.bookLocalChapterHref = QStringLiteral("c");
    mirrored.bookLocalChapterIndex = 1;
    mirrored.bookLocalBlockKey = QStringLiteral("b");
    mirrored.bookLocalBlockIndex = 2;
    mirrored.bookProgress = 0.25;
    EXPECT_EQ(BookProgress::fromJson(copy.at("progress")), mirrored);
    EXPECT_EQ(copy.at("transcript").at("languageHints"), (json::Array{"fr"}));
    EXPECT_EQ(copy.at("book").at("language"), json::Value("fr"));
}

TEST_F(BookRepositoryTest, VoicesDownloadAddressAndTheirFailures)
{
    server.on("GET", "/book/voices", {ServerResponse::envelope(nullptr)});
    EXPECT_TRUE(testing::plainMessage([&] {
                    testing::awaitTask(books().listVoices(QStringLiteral("en")));
                }).startsWith(QStringLiteral("未知错误: ")));
    EXPECT_EQ(server.requests().last().target, QByteArray("/book/voices?language=en"));

    server.on("GET", "/transcript/web-article/7/download",
              {ServerResponse::envelope(json::Object{{"url", "https://files/a.html"}}),
               testing::rejection("missing")});
    EXPECT_EQ(testing::awaitTask(books().fetchArticleDownloadUrl(7)),
              QStringLiteral("https://files/a.html"));
    try {
        testing::awaitTask(books().fetchArticleDownloadUrl(7));
        ADD_FAILURE() << "no ApiException";
    } catch (const ApiException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("missing"));
    }
}

TEST(BookNetworkTest, AFailingMonitorCountsAsANetwork)
{
    testing::FakeConnectivityMonitor monitor;
    monitor.kinds = {ConnectionKind::none};
    EXPECT_FALSE(testing::awaitTask(BookRepository::hasNetworkVia(monitor)));
    monitor.kinds = {ConnectionKind::ethernet};
    EXPECT_TRUE(testing::awaitTask(BookRepository::hasNetworkVia(monitor)));
    monitor.failing = true;
    EXPECT_TRUE(testing::awaitTask(BookRepository::hasNetworkVia(monitor)));
    // The system's own monitor answers, whatever this machine's network is.
    static_cast<void>(testing::awaitTask(BookRepository::defaultHasNetwork()));
}

class LocalBookRepositoryTest : public testing::RepositoryFixture
{};

TEST_F(LocalBookRepositoryTest, RegistrationsSendTheirKeysInOrder)
{
    const LocalBookRepository books(*client);
    const LocalBookRepository::Book book{.bookKey = QStringLiteral("k"),
                                         .title = QStringLiteral("T"),
                                         .language = QStringLiteral("en"),
                                         .epubDeviceKey = QStringLiteral("books/k.epub")};
    LocalBookRepository::Book full = book;
    full.author = QStringLiteral("A");
    full.isbn = QStringLiteral("9");
    full.collectionId = 5;
    const LocalBookRepository::Pdf pdf{.bookKey = QStringLiteral("p"),
                                       .title = QStringLiteral("P"),
                                       .language = QStringLiteral("de"),
                                       .fileDeviceKey = QStringLiteral("books/p.pdf"),
                                       .author = QStringLiteral("A"),
                                       .collectionId = 5};
    testing::expectRequests(
        server,
        {{"create",
          [&] { EXPECT_EQ(testing::awaitTask(books.create(book)), 41); },
          {"POST", "/transcript/local-book",
           R"({"bookKey":"k","title":"T","language":"en","epubDeviceKey":"books/k.epub"})"}},
         {"create with options",
          [&] { testing::awaitTask(books.create(full)); },
          {"POST", "/transcript/local-book",
           R"({"bookKey":"k","title":"T","language":"en","epubDeviceKey":"books/k.epub","author":"A","isbn":"9","collectionId":5})"}},
         {"create PDF",
          [&] { testing::awaitTask(books.createPdf(pdf)); },
          {"POST", "/transcript/local-pdf",
           R"({"bookKey":"p","title":"P","language":"de","fileDeviceKey":"books/p.pdf","collectionId":5})"}},
         {"relink",
          [&] { testing::awaitTask(books.relink(9, full)); },
          {"PATCH", "/transcript/local-book/9",
           R"({"bookKey":"k","title":"T","language":"en","epubDeviceKey":"books/k.epub","author":"A","isbn":"9"})"}},
         {"relink PDF",
          [&] { testing::awaitTask(books.relinkPdf(9, pdf)); },
          {"PATCH", "/transcript/local-pdf/9",
           R"({"bookKey":"p","title":"P","language":"de","fileDeviceKey":"books/p.pdf","author":"A"})"}}},
        [](const RecordedRequest &) {
            return ServerResponse::envelope(json::Object{{"transcriptId", 41}});
        });

    server.setFallback(
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Object{{"id", 41}}); });
    // An answer without the id fails inside the client.
    EXPECT_TRUE(testing::plainMessage([&] {
                    testing::awaitTask(books.create(book));
                }).startsWith(QStringLiteral("未知错误: ")));
    server.setFallback([](const RecordedRequest &) { return testing::rejection(""); });
    EXPECT_EQ(testing::plainMessage([&] { testing::awaitTask(books.relinkPdf(9, pdf)); }),
              QStringLiteral("Failed to relink local PDF"));
}

} // namespace
} // namespace velmo
