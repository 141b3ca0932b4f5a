// The account, user and word-book repositories against the loopback server: the requests as they
// go over the wire, the user fetch's fixed failures, and the word enrichment's long wait in
// virtual time.

#include "repository_test_support.h"
#include "shared/exception/exception.h"
#include "shared/repository/auth_repository.h"
#include "shared/repository/user_repository.h"
#include "shared/repository/user_words_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::plainMessage;
using testing::ServerResponse;
using testing::WireRequest;

User sampleUser()
{
    User user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("Mia");
    return user;
}

UserWord sampleWord()
{
    UserWord word;
    word.id = 12;
    word.word = QStringLiteral("serendipity");
    word.createdAt = testing::sampleTime();
    word.updatedAt = word.createdAt;
    return word;
}

class AccountRepositoryTest : public testing::RepositoryFixture
{
protected:
    AuthRepository auth() { return AuthRepository(*client, devices); }
    UserRepository users() const { return UserRepository(*client); }
    UserWordsRepository words() const { return UserWordsRepository(*client); }

    DeviceInfoService devices{[] { return DeviceMetadata(); }};
};

TEST_F(AccountRepositoryTest, EachCallSendsItsRequest)
{
    UserSetting setting;
    setting.goal = 600;
    testing::expectRequests(
        server,
        {
            {"unbind code", [&] { awaitTask(auth().sendUnbindMobileVerifyCode()); },
             WireRequest{"POST", "/auth/unbind/mobile/sms_send_verify_code", ""}},
            {"deletion code", [&] { awaitTask(users().sendDeleteAccountVerifyCode()); },
             WireRequest{"POST", "/user/delete/sms_send_verify_code", ""}},
            {"user",
             [&] { EXPECT_EQ(awaitTask(users().fetchUser(QStringLiteral("u1"))), sampleUser()); },
             WireRequest{"GET", "/user/u1", ""}},
            {"settings",
             [&] {
                 EXPECT_EQ(awaitTask(users().updateSetting(json::Object{{"goal", 600}})), setting);
             },
             WireRequest{"POST", "/user/update-setting", R"({"goal":600})"}},
            {"enrich", [&] { EXPECT_EQ(awaitTask(words().enrichWord(12)), sampleWord()); },
             WireRequest{"POST", "/user-words/12/enrich", ""}},
        },
        [&](const testing::RecordedRequest &request) {
            if (request.path().startsWith("/user/u1"))
                return ServerResponse::envelope(sampleUser().toJson());
            if (request.path() == "/user/update-setting")
                return ServerResponse::envelope(setting.toJson());
            if (request.path() == "/user-words/12/enrich")
                return ServerResponse::envelope(sampleWord().toJson());
            return ServerResponse::envelope(true);
        });
}

TEST_F(AccountRepositoryTest, VerificationCodesHandBackTheResult)
{
    server.on(
        "POST", "/auth/unbind/mobile/sms_send_verify_code",
        {ServerResponse::envelope(false), ServerResponse::envelope("yes"), testing::rejection()});
    EXPECT_EQ(awaitTask(auth().sendUnbindMobileVerifyCode()), ApiResult<bool>::success(false));
    // The data must be a boolean.
    const ApiResult<bool> notBoolean = awaitTask(auth().sendUnbindMobileVerifyCode());
    ASSERT_TRUE(notBoolean.isFailure());
    EXPECT_EQ(notBoolean.failure().reason, ApiFailureReason::unknown);
    EXPECT_EQ(awaitTask(auth().sendUnbindMobileVerifyCode()),
              ApiResult<bool>::failure(
                  testing::apiFailure(QStringLiteral("nope"), ApiFailureReason::serverRejected)));
}

TEST_F(AccountRepositoryTest, AUserIdStaysOnePathSegment)
{
    server.setFallback([](const testing::RecordedRequest &) {
        return ServerResponse::envelope(sampleUser().toJson());
    });
    awaitTask(users().fetchUser(QStringLiteral("1/../files?x=1")));
    EXPECT_EQ(server.requests().last().target, QByteArray("/user/1%2F..%2Ffiles%3Fx%3D1"));
}

TEST_F(AccountRepositoryTest, FetchUserKeepsAnUnreachableServerApart)
{
    const std::unique_ptr<ApiClient> unreachable = unreachableClient();
    EXPECT_THROW(awaitTask(UserRepository(*unreachable).fetchUser(QStringLiteral("u1"))),
                 NetworkUnreachableException);

    const struct
    {
        const char *name;
        ServerResponse answer;
    } refusals[] = {
        {"not found", ServerResponse::json(404, json::Object{{"message", "no such user"}})},
        {"rejected", testing::rejection("no such user")},
        {"no data", ServerResponse::envelope(json::Value(nullptr))},
    };
    for (const auto &entry : refusals) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/user/u1", {entry.answer});
        EXPECT_EQ(plainMessage([&] { awaitTask(users().fetchUser(QStringLiteral("u1"))); }),
                  QStringLiteral("Failed to fetch user"));
    }
}

TEST_F(AccountRepositoryTest, UpdateSettingThrowsItsFixedTextForEveryFailure)
{
    for (const ServerResponse &answer :
         {testing::rejection("settings locked"), ServerResponse::envelope(json::Value(nullptr)),
          ServerResponse::json(400, json::Object{{"message", "bad key"}})}) {
        server.on("POST", "/user/update-setting", {answer});
        EXPECT_EQ(
            plainMessage([&] { awaitTask(users().updateSetting(json::Object{{"goal", 1}})); }),
            QStringLiteral("Failed to fetch user"));
    }
}

TEST_F(AccountRepositoryTest, EnrichmentWaitsNinetySecondsForItsAnswer)
{
    server.on("POST", "/user-words/12/enrich",
              {ServerResponse::held(ServerResponse::envelope(sampleWord().toJson()))});
    auto task = words().enrichWord(12);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 90s; }, 5000));
    clock.advance(60s);
    EXPECT_EQ(server.releaseHeld(), 1);
    EXPECT_EQ(awaitTask(std::move(task)), sampleWord());
}

TEST_F(AccountRepositoryTest, EnrichmentThrowsTheFailuresMessage)
{
    server.on(
        "POST", "/user-words/12/enrich",
        {testing::rejection("word limit reached"), ServerResponse::envelope(json::Value(nullptr))});
    EXPECT_EQ(plainMessage([&] { awaitTask(words().enrichWord(12)); }),
              QStringLiteral("word limit reached"));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(words().enrichWord(12));
                }).startsWith(QStringLiteral("未知错误: ")));
}

} // namespace
} // namespace velmo
