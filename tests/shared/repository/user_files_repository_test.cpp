// The user repository's learning level, profile, files overview, starter episode, account
// deletion and imported cloud-drive files against the loopback server.

#include "repository_test_support.h"
#include "shared/repository/user_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::WireRequest;

User profileUser()
{
    User user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("Mia");
    return user;
}

json::Object transcriptObject(qint64 id)
{
    return json::Object{{"id", id}, {"name", "River"}};
}

json::Object collectionObject()
{
    return json::Object{{"id", 8},
                        {"name", "Favourites"},
                        {"isPublic", false},
                        {"createdAt", "2026-01-05T09:00:00.000Z"},
                        {"updatedAt", "2026-01-05T09:00:00.000Z"}};
}

class UserFilesRepositoryTest : public testing::RepositoryFixture
{
protected:
    UserRepository users() const { return UserRepository(*client); }
};

TEST_F(UserFilesRepositoryTest, EachCallSendsItsRequest)
{
    testing::expectRequests(
        server,
        {
            {"learning level",
             [&] { awaitTask(users().updateLanguageLevel(QStringLiteral("ja"), 2)); },
             WireRequest{"POST", "/user/update-language-level",
                         R"({"languageCode":"ja","level":2})"}},
            {"nickname only",
             [&] { awaitTask(users().updateProfile(std::nullopt, QStringLiteral("Mia"))); },
             WireRequest{"POST", "/user/update-profile", R"({"nickname":"Mia"})"}},
            {"nickname and avatar",
             [&] {
                 awaitTask(
                     users().updateProfile(QStringLiteral("avatars/1.png"), QStringLiteral("Mia")));
             },
             WireRequest{"POST", "/user/update-profile",
                         R"({"nickname":"Mia","avatar":"avatars/1.png"})"}},
            {"empty profile", [&] { awaitTask(users().updateProfile(std::nullopt, std::nullopt)); },
             WireRequest{"POST", "/user/update-profile", "{}"}},
            {"files", [&] { awaitTask(users().files()); }, WireRequest{"GET", "/user/files", ""}},
            {"starter episode", [&] { awaitTask(users().fetchStarterEpisode()); },
             WireRequest{"GET", "/user/starter-episode", ""}},
            {"delete", [&] { awaitTask(users().deleteAccount(QStringLiteral("123456"))); },
             WireRequest{"POST", "/user/delete", ""}},
            {"cloud-drive files", [&] { awaitTask(users().getBaiduNetdiskFsIds()); },
             WireRequest{"GET", "/user/baidu-netdisk-fs-ids", ""}},
        },
        [](const RecordedRequest &request) {
            const QByteArray path = request.path();
            if (path == "/user/update-language-level")
                return ServerResponse::envelope(json::Object{{"languageCode", "ja"}, {"level", 2}});
            if (path == "/user/files")
                return ServerResponse::envelope(
                    json::Object{{"transcripts", json::Array{}}, {"collections", json::Array{}}});
            if (path == "/user/starter-episode" || path == "/user/baidu-netdisk-fs-ids")
                return ServerResponse::envelope(json::Object{});
            return ServerResponse::envelope(profileUser().toJson());
        });
}

TEST_F(UserFilesRepositoryTest, DeletionCodeTravelsOnlyInItsHeader)
{
    server.on("POST", "/user/delete",
              {ServerResponse::envelope(profileUser().toJson()), testing::rejection("bad code")});
    EXPECT_EQ(awaitTask(users().deleteAccount(QStringLiteral("123456"))),
              ApiResult<User>::success(profileUser()));
    EXPECT_EQ(awaitTask(users().deleteAccount(std::nullopt)),
              ApiResult<User>::failure(testing::apiFailure(QStringLiteral("bad code"),
                                                           ApiFailureReason::serverRejected)));
    const QList<RecordedRequest> sent = server.requestsTo("/user/delete");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("x-account-deletion-code"), QByteArray("123456"));
    EXPECT_TRUE(sent[0].body.isEmpty());
    EXPECT_EQ(sent[1].header("x-account-deletion-code"), std::nullopt);
}

TEST_F(UserFilesRepositoryTest, FilesOverviewIsRead)
{
    const json::Object oneGroupWithoutSource{
        {"transcripts", json::Array{transcriptObject(1), transcriptObject(2)}},
        {"collections", json::Array{collectionObject()}},
        {"contentSourceGroups",
         json::Array{json::Object{{"transcripts", json::Array{transcriptObject(3)}}}}}};
    json::Object emptyGroups = oneGroupWithoutSource;
    emptyGroups["contentSourceGroups"] = json::Array{};
    json::Object sourcedGroup = oneGroupWithoutSource;
    sourcedGroup["contentSourceGroups"] = json::Array{json::Object{
        {"transcripts", json::Array{}}, {"contentSource", json::Object{{"id", 7}, {"name", "D"}}}}};
    server.on("GET", "/user/files",
              {ServerResponse::envelope(oneGroupWithoutSource),
               ServerResponse::envelope(emptyGroups), ServerResponse::envelope(sourcedGroup)});

    const UserFiles files = awaitTask(users().files());
    ASSERT_EQ(files.transcripts.size(), 2);
    EXPECT_EQ(files.transcripts[1].id, 2);
    ASSERT_EQ(files.collections.size(), 1);
    EXPECT_EQ(files.collections[0].name, QStringLiteral("Favourites"));
    ASSERT_TRUE(files.contentSourceGroups);
    ASSERT_EQ(files.contentSourceGroups->size(), 1);
    EXPECT_EQ(files.contentSourceGroups->at(0).transcripts.size(), 1);
    EXPECT_EQ(files.contentSourceGroups->at(0).contentSource, std::nullopt);

    EXPECT_EQ(awaitTask(users().files()).contentSourceGroups, std::nullopt);

    const UserFiles sourced = awaitTask(users().files());
    ASSERT_TRUE(sourced.contentSourceGroups);
    ASSERT_TRUE(sourced.contentSourceGroups->at(0).contentSource);
    EXPECT_EQ(sourced.contentSourceGroups->at(0).contentSource->id, 7);
}

TEST_F(UserFilesRepositoryTest, FilesFailures)
{
    server.on("GET", "/user/files",
              {testing::rejection("server says"), ServerResponse::envelope(json::Value(nullptr)),
               ServerResponse::envelope(json::Object{{"collections", json::Array{}}})});
    // Every failure reads the same, whatever the server said.
    EXPECT_EQ(plainMessage([&] { awaitTask(users().files()); }),
              QStringLiteral("Failed to fetch files"));
    EXPECT_EQ(plainMessage([&] { awaitTask(users().files()); }),
              QStringLiteral("Failed to fetch files"));
    // An answer that does not read ends in the reading error itself.
    EXPECT_THROW(awaitTask(users().files()), json::TypeError);
}

TEST_F(UserFilesRepositoryTest, StarterEpisode)
{
    server.on("GET", "/user/starter-episode",
              {ServerResponse::envelope(json::Object{{"episodeId", 42}}),
               ServerResponse::envelope(json::Object{}),
               ServerResponse::envelope(json::Value(nullptr)), testing::rejection(),
               ServerResponse::envelope("42"),
               ServerResponse::envelope(json::Object{{"episodeId", "42"}})});
    EXPECT_EQ(awaitTask(users().fetchStarterEpisode()), 42);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(awaitTask(users().fetchStarterEpisode()), std::nullopt);
    // An id of the wrong type reaches the caller.
    EXPECT_THROW(awaitTask(users().fetchStarterEpisode()), json::TypeError);
}

TEST_F(UserFilesRepositoryTest, CloudDriveFileIds)
{
    server.on("GET", "/user/baidu-netdisk-fs-ids",
              {ServerResponse::envelope(json::Object{
                   {"items", json::Array{json::Object{
                                 {"fsId", 11.0}, {"transcriptId", 3}, {"status", "RUNNING"}}}}}),
               ServerResponse::envelope(json::Object{}),
               ServerResponse::envelope(json::Object{{"items", nullptr}}),
               ServerResponse::envelope(json::Value(nullptr))});
    EXPECT_EQ(awaitTask(users().getBaiduNetdiskFsIds()),
              (QList<BaiduNetdiskFsIdItem>{{11, 3, TranscriptStatus::running}}));
    EXPECT_TRUE(awaitTask(users().getBaiduNetdiskFsIds()).isEmpty());
    EXPECT_TRUE(awaitTask(users().getBaiduNetdiskFsIds()).isEmpty());
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(users().getBaiduNetdiskFsIds());
                }).startsWith(QStringLiteral("未知错误: ")));
}

TEST_F(UserFilesRepositoryTest, FallbackTexts)
{
    server.setFallback([](const RecordedRequest &) {
        return ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}});
    });
    EXPECT_EQ(
        plainMessage([&] { awaitTask(users().updateLanguageLevel(QStringLiteral("en"), 1)); }),
        QStringLiteral("Failed to update learning level"));
    EXPECT_EQ(plainMessage([&] { awaitTask(users().updateProfile(std::nullopt, std::nullopt)); }),
              QStringLiteral("Failed to update profile"));
    EXPECT_EQ(plainMessage([&] { awaitTask(users().getBaiduNetdiskFsIds()); }),
              QStringLiteral("Failed to get baidu netdisk fs ids"));
    server.setFallback([](const RecordedRequest &) { return testing::rejection("level locked"); });
    EXPECT_EQ(
        plainMessage([&] { awaitTask(users().updateLanguageLevel(QStringLiteral("en"), 1)); }),
        QStringLiteral("level locked"));
}

} // namespace
} // namespace velmo
