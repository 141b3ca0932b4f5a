// The discovery, library, collection and listen-list repositories' reading and changing calls
// against the loopback server: the requests on the wire, and what each call makes of a failure
// and of a success without data.

#include "repository_test_support.h"
#include "shared/models/transcript/transcript.h"
#include "shared/repository/collection_repository.h"
#include "shared/repository/discover_repository.h"
#include "shared/repository/library_entry_repository.h"
#include "shared/repository/listen_list_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::sampleLibraryEntry;
using testing::sampleListenList;
using testing::sampleTime;
using testing::ServerResponse;
using testing::WireRequest;

Collection namedCollection()
{
    Collection collection;
    collection.id = 8;
    collection.name = QStringLiteral("Favourites");
    collection.createdAt = sampleTime();
    collection.updatedAt = sampleTime();
    return collection;
}

class LibraryChangesTest : public testing::RepositoryFixture
{
protected:
    DiscoverRepository discover() const { return DiscoverRepository(*client); }
    LibraryEntryRepository library() const { return LibraryEntryRepository(*client); }
    CollectionRepository collections() const { return CollectionRepository(*client); }
    ListenListRepository listenLists() const { return ListenListRepository(*client); }
};

TEST_F(LibraryChangesTest, EachCallSendsItsRequest)
{
    testing::expectRequests(
        server,
        {
            {"browse", [&] { awaitTask(discover().getBrowse(QStringLiteral("en"))); },
             WireRequest{"GET", "/discover/browse?language=en&limit=10", ""}},
            {"everyone listening",
             [&] { awaitTask(discover().getEveryoneListeningEpisodes(QStringLiteral("ja"))); },
             WireRequest{"GET", "/discover/everyone-listening?language=ja&limit=10", ""}},
            {"categories", [&] { awaitTask(discover().getCategories()); },
             WireRequest{"GET", "/discover/categories", ""}},
            {"recommended", [&] { awaitTask(discover().getRecommendedContentSources()); },
             WireRequest{"GET", "/discover/recommended", ""}},
            {"whole library", [&] { awaitTask(library().listAll()); },
             WireRequest{"GET", "/library/entries?all=true", ""}},
            {"rename entry", [&] { awaitTask(library().update(5, QStringLiteral("N"))); },
             WireRequest{"PATCH", "/library/entries/5", R"({"name":"N"})"}},
            {"move entry", [&] { awaitTask(library().update(5, std::nullopt, 9)); },
             WireRequest{"PATCH", "/library/entries/5", R"({"parentId":9})"}},
            {"entry to the top level",
             [&] { awaitTask(library().update(5, std::nullopt, 9, true)); },
             WireRequest{"PATCH", "/library/entries/5", R"({"parentId":null})"}},
            {"entry unchanged", [&] { awaitTask(library().update(5)); },
             WireRequest{"PATCH", "/library/entries/5", "{}"}},
            {"delete entry", [&] { awaitTask(library().remove(5)); },
             WireRequest{"DELETE", "/library/entries/5", ""}},
            {"folder order",
             [&] { awaitTask(library().setSortPreference(5, QStringLiteral("name"))); },
             WireRequest{"PATCH", "/library/entries/5/sort-preference", R"({"sort":"name"})"}},
            {"default folder order",
             [&] { awaitTask(library().setSortPreference(5, std::nullopt)); },
             WireRequest{"PATCH", "/library/entries/5/sort-preference", R"({"sort":null})"}},
            {"collections", [&] { awaitTask(collections().list()); },
             WireRequest{"GET", "/collection/list", ""}},
            {"create collection", [&] { awaitTask(collections().create(QStringLiteral("C"))); },
             WireRequest{"POST", "/collection/create", R"({"name":"C"})"}},
            {"rename collection", [&] { awaitTask(collections().update(8, QStringLiteral("D"))); },
             WireRequest{"PATCH", "/collection/8", R"({"name":"D"})"}},
            {"collection without a name", [&] { awaitTask(collections().update(8, std::nullopt)); },
             WireRequest{"PATCH", "/collection/8", R"({"name":null})"}},
            {"listen lists", [&] { awaitTask(listenLists().list()); },
             WireRequest{"GET", "/listen-list/list", ""}},
            {"create list", [&] { awaitTask(listenLists().create(QStringLiteral("L"))); },
             WireRequest{"POST", "/listen-list/create", R"({"name":"L"})"}},
            {"rename list", [&] { awaitTask(listenLists().update(4, QStringLiteral("M"))); },
             WireRequest{"PATCH", "/listen-list/4", R"({"name":"M"})"}},
            {"delete list", [&] { awaitTask(listenLists().remove(4)); },
             WireRequest{"DELETE", "/listen-list/4", ""}},
            {"set transcripts", [&] { awaitTask(listenLists().setTranscripts(4, {3, 1, 2})); },
             WireRequest{"POST", "/listen-list/4/set-transcripts", R"({"transcriptIds":[3,1,2]})"}},
            {"reorder transcripts", [&] { awaitTask(listenLists().reorderTranscripts(4, {2, 3})); },
             WireRequest{"POST", "/listen-list/4/reorder-transcripts",
                         R"({"transcriptIds":[2,3]})"}},
        },
        [](const RecordedRequest &request) {
            const QByteArray path = request.path();
            if (path == "/discover/browse")
                return ServerResponse::envelope(DiscoverBrowse().toJson());
            if (path.startsWith("/discover/") || path.endsWith("/list"))
                return ServerResponse::envelope(json::Array{});
            if (path.startsWith("/library/entries/5") && request.method == "PATCH" &&
                !path.endsWith("/sort-preference"))
                return ServerResponse::envelope(sampleLibraryEntry().toJson());
            if (path.startsWith("/collection/"))
                return ServerResponse::envelope(namedCollection().toJson());
            if (path == "/listen-list/create" || request.method == "PATCH")
                return ServerResponse::envelope(sampleListenList().toJson());
            return ServerResponse::envelope(json::Object{});
        });
}

TEST_F(LibraryChangesTest, AnswersAreReadInOrder)
{
    server.on("GET", "/collection/list",
              {ServerResponse::envelope(
                  json::Array{namedCollection().toJson(), namedCollection().toJson()})});
    server.on("GET", "/listen-list/list",
              {ServerResponse::envelope(json::Array{sampleListenList().toJson()})});
    server.on("PATCH", "/library/entries/5",
              {ServerResponse::envelope(sampleLibraryEntry().toJson())});
    server.on(
        "GET", "/library/entries",
        {ServerResponse::envelope(json::Object{
            {"entries", json::Array{sampleLibraryEntry().toJson()}}, {"sortPreference", "name"}})});
    EXPECT_EQ(awaitTask(collections().list()),
              (QList<Collection>{namedCollection(), namedCollection()}));
    EXPECT_EQ(awaitTask(listenLists().list()), QList<ListenList>{sampleListenList()});
    EXPECT_EQ(awaitTask(library().update(5, QStringLiteral("Podcasts"))), sampleLibraryEntry());
    const LibraryEntryListResult all = awaitTask(library().listAll());
    EXPECT_EQ(all.entries, QList<LibraryEntry>{sampleLibraryEntry()});
    EXPECT_EQ(all.sortPreference, QStringLiteral("name"));
}

// What each call does with a rejection carrying a message, and with a success without data.
TEST_F(LibraryChangesTest, FailureActions)
{
    const QString unknownPrefix = QStringLiteral("未知错误: ");
    const auto rejected = [](const RecordedRequest &) { return testing::rejection("server says"); };
    const auto noData = [](const RecordedRequest &) {
        return ServerResponse::envelope(json::Value(nullptr));
    };

    server.setFallback(rejected);
    EXPECT_EQ(plainMessage([&] { awaitTask(discover().getBrowse(QStringLiteral("en"))); }),
              QStringLiteral("server says"));
    EXPECT_EQ(plainMessage([&] { awaitTask(library().remove(5)); }),
              QStringLiteral("Failed to delete library entry"));
    EXPECT_EQ(plainMessage([&] { awaitTask(library().setSortPreference(5, std::nullopt)); }),
              QStringLiteral("Failed to update sort preference"));
    EXPECT_EQ(plainMessage([&] { awaitTask(listenLists().remove(4)); }),
              QStringLiteral("Failed to delete listen list"));
    EXPECT_EQ(plainMessage([&] { awaitTask(listenLists().setTranscripts(4, {1})); }),
              QStringLiteral("Failed to set transcripts"));
    EXPECT_EQ(plainMessage([&] { awaitTask(listenLists().reorderTranscripts(4, {1})); }),
              QStringLiteral("Failed to reorder transcripts"));
    EXPECT_EQ(awaitTask(library().listAll()), LibraryEntryListResult());
    EXPECT_EQ(awaitTask(library().update(5, QStringLiteral("n"))), std::nullopt);
    EXPECT_TRUE(awaitTask(collections().list()).isEmpty());
    EXPECT_EQ(awaitTask(collections().create(QStringLiteral("c"))), std::nullopt);
    EXPECT_EQ(awaitTask(collections().update(8, QStringLiteral("c"))), std::nullopt);
    EXPECT_TRUE(awaitTask(listenLists().list()).isEmpty());
    EXPECT_EQ(awaitTask(listenLists().create(QStringLiteral("l"))), std::nullopt);
    EXPECT_EQ(awaitTask(listenLists().update(4, QStringLiteral("l"))), std::nullopt);

    server.setFallback(noData);
    const std::function<void()> discovery[] = {
        [&] { awaitTask(discover().getBrowse(QStringLiteral("en"))); },
        [&] { awaitTask(discover().getEveryoneListeningEpisodes(QStringLiteral("en"))); },
        [&] { awaitTask(discover().getCategories()); },
        [&] { awaitTask(discover().getRecommendedContentSources()); },
    };
    for (const auto &call : discovery)
        EXPECT_TRUE(plainMessage(call).startsWith(unknownPrefix));
    EXPECT_EQ(plainMessage([&] { awaitTask(listenLists().remove(4)); }),
              QStringLiteral("Failed to delete listen list"));
    awaitTask(library().remove(5));
    awaitTask(library().setSortPreference(5, std::nullopt));
    awaitTask(listenLists().setTranscripts(4, {1}));
    awaitTask(listenLists().reorderTranscripts(4, {1}));
    EXPECT_EQ(awaitTask(library().listAll()), LibraryEntryListResult());
    EXPECT_TRUE(awaitTask(collections().list()).isEmpty());
    EXPECT_EQ(awaitTask(listenLists().create(QStringLiteral("l"))), std::nullopt);
}

TEST_F(LibraryChangesTest, DiscoveryFallbackTexts)
{
    server.setFallback([](const RecordedRequest &) {
        return ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}});
    });
    const struct
    {
        std::function<void()> call;
        const char *fallback;
    } cases[] = {
        {[&] { awaitTask(discover().getBrowse(QStringLiteral("en"))); },
         "Failed to get discover browse"},
        {[&] { awaitTask(discover().getEveryoneListeningEpisodes(QStringLiteral("en"))); },
         "Failed to get everyone listening"},
        {[&] { awaitTask(discover().getCategories()); }, "Failed to get categories"},
        {[&] { awaitTask(discover().getRecommendedContentSources()); },
         "Failed to get recommended content sources"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(plainMessage(entry.call), QString::fromUtf8(entry.fallback));
}

} // namespace
} // namespace velmo
