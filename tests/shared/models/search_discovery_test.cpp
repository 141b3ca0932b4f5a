#include "model_test_support.h"
#include "shared/models/content/podcast_search_result.h"
#include "shared/models/content/search_result.h"
#include "shared/models/discovery/discover.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

const char *const kSearchAnswer = R"({
  "results": [
    {"type": "content-source", "data": {"id": 42, "name": "Morning Listening Club", "language": "es",
                                        "coverUrl": "covers/42.jpg", "tags": [{"id": 3}], "score": 0.93}},
    {"type": "transcript", "data": {"id": 9001, "name": "The River Market", "cover": null, "language": ""}}
  ],
  "totalContentSources": 1, "totalTranscripts": 14
})";

const char *const kPodcastPage = R"({
  "podcasts": [
    {"trackId": 1535809341, "trackName": "Slow Spanish", "artistName": "Club",
     "artworkUrl100": "https://img.example.com/100.jpg", "artworkUrl600": "https://img.example.com/600.jpg",
     "feedUrl": "https://feeds.example.org/slow.xml", "trackCount": 212, "primaryGenreName": "Language Learning",
     "collectionViewUrl": "https://podcasts.example.com/id1535809341", "releaseDate": "2025-03-01T07:00:00Z"},
    {"trackId": 7, "trackName": "Bare", "artistName": "", "feedUrl": "https://feeds.example.org/bare.xml",
     "artworkUrl600": null}
  ],
  "hasMore": true, "total": 40
})";

const char *const kBrowse = R"({
  "topics": [{"id": 3, "defaultName": "Stories"}, {"id": 4, "defaultName": "News", "translations": null}],
  "shelves": [{"topic": {"id": 3, "defaultName": "Stories"},
               "sources": [{"id": 42, "name": "Morning Listening Club", "tags": [{"id": 3, "defaultName": "Stories"}]}]},
              {"topic": {"id": 4, "defaultName": "News"}}],
  "failedTopics": [{"id": 5, "defaultName": "Science"}],
  "newArrivals": [{"id": 43, "name": "Night Train", "newArrivalMarkedAt": "2025-03-02T00:00:00.000Z"}],
  "newArrivalsError": null,
  "flatSources": []
})";

SearchResultItem hit(const char *data)
{
    return SearchResultItem{QStringLiteral("transcript"),
                            json::SharedObject(parseJson(data).as_object())};
}

} // namespace

TEST(Search, AnswerReadsAndWritesBackEqual)
{
    const SearchResponse answer = readJson<SearchResponse>(kSearchAnswer);
    ASSERT_EQ(answer.results.size(), 2);
    EXPECT_EQ(answer.results[0].type, QStringLiteral("content-source"));
    EXPECT_EQ(*answer.results[0].data.find("coverUrl"), json::Value("covers/42.jpg"));
    EXPECT_EQ(answer.totalTranscripts, 14);
    // The hits' objects come back as they arrived.
    EXPECT_EQ(json::Value(answer.toJson()), parseJson(kSearchAnswer));
    EXPECT_EQ(SearchResponse::fromJson(json::Value(answer.toJson())), answer);
}

TEST(Search, HitsCompareTheirObjectsDeeply)
{
    const SearchResultItem first = hit(R"({"id":1,"name":"a","meta":{"x":[1,2],"y":null}})");
    const SearchResultItem reordered = hit(R"({"meta":{"y":null,"x":[1,2]},"name":"a","id":1})");
    EXPECT_EQ(first, reordered);
    EXPECT_EQ(qHash(first, 0), qHash(reordered, 0));
    EXPECT_EQ(qHash(first, 7), qHash(reordered, 7));

    EXPECT_NE(first, hit(R"({"id":1,"name":"a","meta":{"x":[2,1],"y":null}})"));
    EXPECT_NE(first, hit(R"({"id":1.0,"name":"a","meta":{"x":[1,2],"y":null}})"));
    EXPECT_NE(first, hit(R"({"id":1,"name":"a","meta":{"x":[1,2]}})"));
    SearchResultItem source = first;
    source.type = QStringLiteral("content-source");
    EXPECT_NE(first, source);
}

TEST(PodcastSearch, PageReadsDefaultsAndWritesBackEqual)
{
    const PodcastSearchResponse page = readJson<PodcastSearchResponse>(kPodcastPage);
    ASSERT_EQ(page.podcasts.size(), 2);
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.podcasts[0].releaseDate, QStringLiteral("2025-03-01T07:00:00Z"));

    // Defaulted texts are empty, never null, whether missing or null.
    const PodcastResult &bare = page.podcasts[1];
    EXPECT_TRUE(bare.artworkUrl100.isEmpty() && bare.artworkUrl600.isEmpty() &&
                bare.primaryGenreName.isEmpty() && bare.collectionViewUrl.isEmpty() &&
                bare.releaseDate.isEmpty());
    EXPECT_EQ(bare.trackCount, 0);
    EXPECT_EQ(bare.toJson().at("artworkUrl600"), json::Value(""));

    const QByteArray written = writtenText(page);
    EXPECT_TRUE(written.contains(R"("releaseDate":"2025-03-01T07:00:00Z")"));
    EXPECT_EQ(PodcastSearchResponse::fromJson(json::parse(written)), page);

    const PodcastSearchResponse empty = readJson<PodcastSearchResponse>(R"({"podcasts":[]})");
    EXPECT_EQ(empty, PodcastSearchResponse());
}

TEST(Discovery, BrowseReadsEmptyListsAndWritesBackEqual)
{
    const DiscoverBrowse browse = readJson<DiscoverBrowse>(kBrowse);
    ASSERT_EQ(browse.shelves.size(), 2);
    EXPECT_EQ(browse.shelves[0].sources[0].tags->at(0).defaultName, QStringLiteral("Stories"));
    EXPECT_TRUE(browse.shelves[1].sources.isEmpty());
    EXPECT_EQ(browse.failedTopics.size(), 1);
    EXPECT_EQ(DiscoverBrowse::fromJson(json::Value(browse.toJson())), browse);
    EXPECT_EQ(keysOf(browse.toJson()),
              (std::vector<std::string>{"topics", "shelves", "failedTopics", "newArrivals",
                                        "newArrivalsError", "flatSources"}));

    EXPECT_EQ(readJson<DiscoverBrowse>("{}"), DiscoverBrowse());
    EXPECT_EQ(readJson<DiscoverBrowse>(R"({"topics":null,"shelves":null,"newArrivalsError":null})"),
              DiscoverBrowse());
}

TEST(Discovery, CategoriesCompareTheirNamesInAnyOrder)
{
    const Category first =
        readJson<Category>(R"({"code":"es","translations":{"zh":"西班牙语","en":"Spanish"}})");
    const Category second =
        readJson<Category>(R"({"code":"es","translations":{"en":"Spanish","zh":"西班牙语"}})");
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first, 0), qHash(second, 0));
    EXPECT_NE(first, readJson<Category>(R"({"code":"es","translations":{"en":"Spanish"}})"));
    EXPECT_NE(first, readJson<Category>(
                         R"({"code":"es-MX","translations":{"zh":"西班牙语","en":"Spanish"}})"));
    EXPECT_EQ(Category::fromJson(json::Value(first.toJson())), first);
    EXPECT_EQ(first.toString(),
              QStringLiteral("Category(code: es, translations: {zh: 西班牙语, en: Spanish})"));
}

TEST(SearchAndDiscovery, BadInputs)
{
    expectEachFails({
        {"search without results",
         reading<SearchResponse>(R"({"totalContentSources":0,"totalTranscripts":0})"),
         Failure::type},
        {"search hit not an object",
         reading<SearchResponse>(R"({"results":[3],"totalContentSources":0,"totalTranscripts":0})"),
         Failure::type},
        {"search total as text",
         reading<SearchResponse>(
             R"({"results":[],"totalContentSources":"1","totalTranscripts":0})"),
         Failure::type},
        {"hit data a list", reading<SearchResultItem>(R"({"type":"transcript","data":[]})"),
         Failure::type},
        {"hit type missing", reading<SearchResultItem>(R"({"data":{}})"), Failure::type},
        {"podcasts missing", reading<PodcastSearchResponse>(R"({"hasMore":true})"), Failure::type},
        {"podcasts null", reading<PodcastSearchResponse>(R"({"podcasts":null})"), Failure::type},
        {"podcast without feed fails the page",
         reading<PodcastSearchResponse>(
             R"({"podcasts":[{"trackId":1,"trackName":"a","artistName":"b"}]})"),
         Failure::type},
        {"podcast id as text",
         reading<PodcastResult>(
             R"({"trackId":"1","trackName":"a","artistName":"b","feedUrl":"f"})"),
         Failure::type},
        {"shelf without topic", reading<DiscoverBrowse>(R"({"shelves":[{"sources":[]}]})"),
         Failure::type},
        {"shelf topic not an object", reading<DiscoverBrowseShelf>(R"({"topic":"Stories"})"),
         Failure::type},
        {"bad source in new arrivals", reading<DiscoverBrowse>(R"({"newArrivals":[{"id":1}]})"),
         Failure::type},
        {"topics not a list", reading<DiscoverBrowse>(R"({"topics":{"id":3}})"), Failure::type},
        {"category without translations", reading<Category>(R"({"code":"es"})"), Failure::type},
        {"category name a number", reading<Category>(R"({"code":"es","translations":{"en":1}})"),
         Failure::type},
    });
}
