// The library, listen-list, book, search and link-information repositories against the loopback
// server: the requests as they go over the wire, the reading of a library page, the listen-list
// operations that give nothing on failures, the word boundaries' 3 s deadline in virtual time and
// the platform lookup's cancellation.

#include "core/async/time_limit.h"
#include "repository_test_support.h"
#include "shared/repository/book_repository.h"
#include "shared/repository/helper_repository.h"
#include "shared/repository/library_entry_repository.h"
#include "shared/repository/listen_list_repository.h"
#include "shared/repository/search_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::WireRequest;

// The sample list with a playback position.
ListenList sampleList()
{
    ListenList list = testing::sampleListenList();
    list.lastPlayedPosition = 30;
    return list;
}

BookWordBoundariesResponse sampleBoundaries()
{
    return BookWordBoundariesResponse{
        QStringLiteral("ja"), QStringLiteral("ja-word-boundaries-v1"), {}};
}

class LibraryRepositoryTest : public testing::RepositoryFixture
{
protected:
    LibraryEntryRepository library() const { return LibraryEntryRepository(*client); }
    ListenListRepository listenLists() const { return ListenListRepository(*client); }
    BookRepository books() const { return BookRepository(*client); }
    SearchRepository search() const { return SearchRepository(*client); }
    HelperRepository helper() const { return HelperRepository(*client); }
};

TEST_F(LibraryRepositoryTest, EachCallSendsItsRequest)
{
    testing::expectRequests(
        server,
        {
            {"top level", [&] { awaitTask(library().list()); },
             WireRequest{"GET", "/library/entries", ""}},
            {"folder", [&] { awaitTask(library().list(5)); },
             WireRequest{"GET", "/library/entries?parentId=5", ""}},
            {"listen list", [&] { awaitTask(listenLists().getById(QStringLiteral("4"))); },
             WireRequest{"GET", "/listen-list/detail/4", ""}},
            {"listen list id from a route",
             [&] { awaitTask(listenLists().getById(QStringLiteral("4/../../user"))); },
             WireRequest{"GET", "/listen-list/detail/4%2F..%2F..%2Fuser", ""}},
            {"position only",
             [&] {
                 awaitTask(listenLists().savePlaybackProgress(4, std::nullopt, 30, std::nullopt));
             },
             WireRequest{
                 "PATCH", "/listen-list/4",
                 R"({"lastPlayedTranscriptId":null,"lastPlayedPosition":30,"lastPlayedDuration":null})"}},
            {"word boundaries",
             [&] {
                 awaitTask(books().resolveWordBoundaries(
                     {{QStringLiteral("b1"), QStringLiteral("猫が好き")}}, QStringLiteral("ja")));
             },
             WireRequest{"POST", "/book/word-boundaries",
                         R"({"language":"ja","blocks":[{"id":"b1","text":"猫が好き"}]})"}},
            {"search",
             [&] { awaitTask(search().search(QStringLiteral("a b"), QStringLiteral("all"))); },
             WireRequest{"GET", "/search?query=a%20b&type=all&limit=20&offset=0", ""}},
            {"podcast search",
             [&] { awaitTask(search().searchPodcast(QStringLiteral("news"), 10)); },
             WireRequest{"GET", "/search/podcast?query=news&limit=10&offset=10", ""}},
            {"platform",
             [&] {
                 awaitTask(helper().getPlatformFromUrl(QStringLiteral("https://y.tb/v?x=1&t=2"),
                                                       std::nullopt));
             },
             WireRequest{
                 "GET", "/helper/platform?url=https%3A%2F%2Fy.tb%2Fv%3Fx%3D1%26t%3D2&serverMedia=1",
                 ""}},
        },
        [](const RecordedRequest &request) {
            const QByteArray path = request.path();
            if (path == "/library/entries")
                return ServerResponse::envelope(json::Object{});
            if (path.startsWith("/listen-list"))
                return ServerResponse::envelope(sampleList().toJson());
            if (path == "/book/word-boundaries")
                return ServerResponse::envelope(sampleBoundaries().toJson());
            if (path == "/search")
                return ServerResponse::envelope(SearchResponse().toJson());
            if (path == "/search/podcast")
                return ServerResponse::envelope(PodcastSearchResponse().toJson());
            return ServerResponse::envelope("youtube");
        });
}

TEST_F(LibraryRepositoryTest, ALibraryPageIsRead)
{
    const struct
    {
        const char *name;
        json::Value data;
        LibraryEntryListResult page;
    } cases[] = {
        {"full page",
         json::Object{{"entries", json::Array{testing::sampleLibraryEntry().toJson()}},
                      {"sortPreference", "name_asc"},
                      {"parent", json::Object{{"id", 9}, {"parentId", 2}}}},
         LibraryEntryListResult{
             {testing::sampleLibraryEntry()}, QStringLiteral("name_asc"), LibraryFolderParent{2}}},
        {"folder at the top level",
         json::Object{{"parent", json::Object{{"id", 9}, {"parentId", nullptr}}}},
         LibraryEntryListResult{{}, std::nullopt, LibraryFolderParent{std::nullopt}}},
        {"null parent", json::Object{{"parent", nullptr}}, LibraryEntryListResult{}},
        {"a list", json::Array{testing::sampleLibraryEntry().toJson()}, LibraryEntryListResult{}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/library/entries", {ServerResponse::envelope(entry.data)});
        EXPECT_EQ(awaitTask(library().list()), entry.page);
    }
}

TEST_F(LibraryRepositoryTest, AnUnreadableLibraryPageThrowsApiException)
{
    for (const json::Value &parent :
         {json::Value(json::Object{{"parentId", 2}}), json::Value(json::Object{{"id", "9"}}),
          json::Value(json::Object{{"id", 9.5}}), json::Value("folder")}) {
        SCOPED_TRACE(json::toText(parent).toStdString());
        server.on("GET", "/library/entries",
                  {ServerResponse::envelope(json::Object{{"parent", parent}})});
        EXPECT_THROW(awaitTask(library().list()), ApiException);
    }
    server.on("GET", "/library/entries", {testing::rejection("folder gone")});
    try {
        awaitTask(library().list(3));
        ADD_FAILURE() << "no exception";
    } catch (const ApiException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("folder gone"));
    }
}

TEST_F(LibraryRepositoryTest, ListenListsGiveNothingOnEveryFailure)
{
    server.setFallback([](const RecordedRequest &) { return ServerResponse::envelope(nullptr); });
    EXPECT_EQ(awaitTask(listenLists().getById(QStringLiteral("4"))), std::nullopt);
    EXPECT_EQ(awaitTask(listenLists().savePlaybackProgress(4, 1, 2, 3)), std::nullopt);
    for (const ServerResponse &failure :
         {testing::rejection("not found"), ServerResponse::envelope(json::Object{{"id", "x"}}),
          ServerResponse::json(404, json::Object{{"message", "not found"}})}) {
        server.setFallback([failure](const RecordedRequest &) { return failure; });
        EXPECT_EQ(awaitTask(listenLists().getById(QStringLiteral("4"))), std::nullopt);
        EXPECT_EQ(awaitTask(listenLists().savePlaybackProgress(4, 1, 2, 3)), std::nullopt);
    }
    server.setFallback(
        [](const RecordedRequest &) { return ServerResponse::envelope(sampleList().toJson()); });
    EXPECT_EQ(awaitTask(listenLists().savePlaybackProgress(4, 1, 2, 3)), sampleList());
}

TEST_F(LibraryRepositoryTest, WordBoundariesGiveUpAtTheirDeadline)
{
    server.on("POST", "/book/word-boundaries", {ServerResponse::stream("application/json")});
    auto task = books().resolveWordBoundaries({{QStringLiteral("b1"), QStringLiteral("猫")}},
                                              QStringLiteral("ja"));
    testing::ServerStream *stream = server.waitForStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 3s; }, 5000));
    clock.advance(3s);
    try {
        awaitTask(std::move(task));
        ADD_FAILURE() << "no exception";
    } catch (const TimeoutError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Word boundary request deadline"));
        EXPECT_EQ(error.duration(), 3s);
    }
    // The request still running is aborted.
    EXPECT_TRUE(testing::waitUntil([stream] { return !stream->isOpen(); }, 5000));
}

TEST_F(LibraryRepositoryTest, WordBoundariesInTimeAreReadOrThrowTheFailure)
{
    server.on("POST", "/book/word-boundaries",
              {ServerResponse::envelope(sampleBoundaries().toJson()),
               testing::rejection("language not supported")});
    EXPECT_EQ(awaitTask(books().resolveWordBoundaries({}, QStringLiteral("ja"))),
              sampleBoundaries());
    EXPECT_EQ(
        plainMessage([&] { awaitTask(books().resolveWordBoundaries({}, QStringLiteral("ja"))); }),
        QStringLiteral("language not supported"));
}

TEST_F(LibraryRepositoryTest, SearchesThrowTheServersMessage)
{
    server.setFallback(
        [](const RecordedRequest &) { return testing::rejection("query too short"); });
    EXPECT_EQ(plainMessage(
                  [&] { awaitTask(search().search(QStringLiteral("a"), QStringLiteral("all"))); }),
              QStringLiteral("query too short"));
    EXPECT_EQ(plainMessage([&] { awaitTask(search().searchPodcast(QStringLiteral("a"), 0)); }),
              QStringLiteral("query too short"));
}

TEST_F(LibraryRepositoryTest, PlatformLookupReadsTheNameOrNothing)
{
    server.on("GET", "/helper/platform",
              {ServerResponse::envelope("bilibili"), ServerResponse::envelope(nullptr),
               testing::rejection("unsupported link")});
    const QString link = QStringLiteral("https://b23.tv/x");
    EXPECT_EQ(awaitTask(helper().getPlatformFromUrl(link, std::nullopt)),
              QStringLiteral("bilibili"));
    EXPECT_EQ(awaitTask(helper().getPlatformFromUrl(link, CancelToken())), QString());
    EXPECT_EQ(plainMessage([&] { awaitTask(helper().getPlatformFromUrl(link, std::nullopt)); }),
              QStringLiteral("unsupported link"));
}

TEST_F(LibraryRepositoryTest, PlatformLookupCancelledMeanwhileThrowsTheCancellation)
{
    const CancelToken token;
    server.on("GET", "/helper/platform", [token](const RecordedRequest &) {
        token.cancel();
        return ServerResponse::envelope("youtube");
    });
    EXPECT_THROW(awaitTask(helper().getPlatformFromUrl(QStringLiteral("https://y.tb/v"), token)),
                 RequestCancelledError);
}

} // namespace
} // namespace velmo
