// The operations that change the account: what each sends, what reaches the callbacks and what
// the state becomes.

#include "user_test_support.h"

namespace velmo::testing {
namespace {

using AccountOperationsTest = UserFixture;

struct Outcome
{
    QStringList errors;
    int successes = 0;

    UserCubit::ErrorCallback onError()
    {
        return [this](const QString &text) { errors.append(text); };
    }
    UserCubit::SuccessCallback onSuccess()
    {
        return [this] { ++successes; };
    }
};

ServerResponse refusal(const char *message)
{
    return ServerResponse::json(200, json::Object{{"success", false}, {"message", message}});
}

TEST_F(AccountOperationsTest, VerificationCodesAndRefusals)
{
    UserCubit &user = signedIn();
    struct Case
    {
        const char *name;
        ServerResponse answer;
        std::optional<QString> error;
    };
    const QList<Case> cases{
        {"sent", ServerResponse::envelope(true), std::nullopt},
        {"not sent", ServerResponse::envelope(false), QStringLiteral("SMS_SEND_FAILED")},
        {"refused", refusal("TOO_OFTEN"), QStringLiteral("TOO_OFTEN")},
        {"refused without message", refusal(""), QStringLiteral("操作失败")},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.setFallback([&entry](const RecordedRequest &) { return entry.answer; });
        Outcome outcome;
        awaitTask(user.sendBindMobileVerifyCode(QStringLiteral("138"), outcome.onError(),
                                                outcome.onSuccess()));
        awaitTask(user.sendUnbindMobileVerifyCode(outcome.onError(), outcome.onSuccess()));
        awaitTask(user.sendDeleteAccountVerifyCode(outcome.onError(), outcome.onSuccess()));
        EXPECT_EQ(outcome.successes, entry.error ? 0 : 3);
        const QStringList expected =
            entry.error ? QStringList{*entry.error, *entry.error, *entry.error} : QStringList();
        EXPECT_EQ(outcome.errors, expected);
    }
    EXPECT_EQ(server.requestsTo("/auth/bind/mobile/sms_send_verify_code").last().body,
              QByteArray(R"({"mobile":"138"})"));
    EXPECT_EQ(server.requestsTo("/user/delete/sms_send_verify_code").size(), 4);
}

TEST_F(AccountOperationsTest, BindingsPublishTheReturnedUserWithTheSettingsInForce)
{
    UserCubit &user = signedIn();
    awaitTask(user.saveSettings(json::Object{{"goal", 1200}}, SavePolicy::localUntilSynced));
    User bound = sampleUser();
    bound.mobile = QStringLiteral("138");
    bound.userSetting.reset();
    server.on("POST", "/auth/bind/mobile/sms_verify_code",
              {ServerResponse::envelope(bound.toJson())});
    Outcome outcome;
    awaitTask(user.bindMobile(QStringLiteral("1234"), QStringLiteral("138"), outcome.onError(),
                              outcome.onSuccess()));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(user.state().user()->mobile, QStringLiteral("138"));
    EXPECT_EQ(user.state().user()->userSetting->goal, 1200);
    EXPECT_EQ(server.requestsTo("/auth/bind/mobile/sms_verify_code").first().body,
              QByteArray(R"({"mobile":"138","code":"1234"})"));

    // A record of another account is not published.
    server.on("POST", "/auth/rebind/google",
              {ServerResponse::envelope(sampleUser(QStringLiteral("u2")).toJson())});
    awaitTask(user.rebindGoogle(QStringLiteral("g"), outcome.onError(), outcome.onSuccess()));
    EXPECT_EQ(user.state().user()->id, QStringLiteral("u1"));

    // Google binding appends the account; without an account list the user stays as it was.
    const json::Object account{{"id", "a1"}, {"accountId", "g1"}, {"providerId", "google"}};
    server.on("POST", "/auth/bind/google", {ServerResponse::envelope(account)});
    awaitTask(user.bindGoogle(QStringLiteral("tok"), outcome.onError(), outcome.onSuccess()));
    ASSERT_EQ(user.state().user()->accounts->size(), 1);
    EXPECT_EQ(user.state().user()->accounts->first().providerId, QStringLiteral("google"));
    EXPECT_EQ(server.requestsTo("/auth/bind/google").first().body,
              QByteArray(R"({"token":"tok"})"));
}

TEST_F(AccountOperationsTest, GoogleBindingForAUserWithoutAccountList)
{
    serverUser.accounts.reset();
    UserCubit &user = signedIn();
    const UserState before = user.state();
    server.on("POST", "/auth/bind/google",
              {ServerResponse::envelope(
                  json::Object{{"id", "a1"}, {"accountId", "g1"}, {"providerId", "google"}})});
    Outcome outcome;
    awaitTask(user.bindGoogle(QStringLiteral("tok"), outcome.onError(), outcome.onSuccess()));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(user.state(), before);
}

TEST_F(AccountOperationsTest, ARefusedUnbindKeepsTheSignedInUser)
{
    UserCubit &user = signedIn();
    const UserState before = user.state();
    server.setFallback(
        [](const RecordedRequest &) { return refusal("LAST_LOGIN_METHOD_REQUIRED"); });
    Outcome outcome;
    awaitTask(user.unbindWechat(outcome.onError(), outcome.onSuccess()));
    awaitTask(user.unbindGoogle(outcome.onError(), outcome.onSuccess()));
    awaitTask(user.unbindMobile(QStringLiteral("9"), outcome.onError(), outcome.onSuccess()));
    EXPECT_EQ(outcome.errors, (QStringList{QStringLiteral("UnbindWechatException"),
                                           QStringLiteral("UnbindGoogleException"),
                                           QStringLiteral("UnbindMobileException")}));
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(user.state(), before);

    // A refused binding answer also leaves the state; a refused deletion reports the message.
    awaitTask(user.deleteUser(outcome.onError(), outcome.onSuccess(), std::nullopt));
    EXPECT_EQ(outcome.errors.last(), QStringLiteral("LAST_LOGIN_METHOD_REQUIRED"));
    EXPECT_EQ(user.state(), before);
}

TEST_F(AccountOperationsTest, DeletionSendsTheCodeHeaderOnlyWithACode)
{
    UserCubit &user = signedIn();
    server.on("POST", "/user/delete", {ServerResponse::envelope(serverUser.toJson())});
    Outcome outcome;
    awaitTask(user.deleteUser(outcome.onError(), outcome.onSuccess(), QStringLiteral("5678")));
    awaitTask(user.deleteUser(outcome.onError(), outcome.onSuccess(), std::nullopt));
    const QList<RecordedRequest> sent = server.requestsTo("/user/delete");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("x-account-deletion-code"), QByteArray("5678"));
    EXPECT_EQ(sent[1].headerCount("x-account-deletion-code"), 0);
    EXPECT_EQ(outcome.successes, 2);

    // Without a signed-in user the operation reports the holder's own error and fails the state.
    awaitTask(user.clearUser());
    awaitTask(user.unbindWechat(outcome.onError(), outcome.onSuccess()));
    EXPECT_EQ(outcome.errors, QStringList{QStringLiteral("UserException: 用户未登录或状态异常")});
    ASSERT_NE(user.state().failure(), nullptr);
}

TEST_F(AccountOperationsTest, ProfileChanges)
{
    UserCubit &user = signedIn();
    server.on("POST", "/user/update-profile", {ServerResponse::envelope(serverUser.toJson())});

    // Nothing to change: nothing is sent.
    awaitTask(user.updateUserProfile(std::nullopt, QStringLiteral("   ")));
    EXPECT_TRUE(server.requestsTo("/user/update-profile").isEmpty());

    awaitTask(user.updateUserProfile(PickedFile{QStringLiteral("/tmp/me"), QStringLiteral("me")},
                                     QStringLiteral("  Neo ")));
    ASSERT_EQ(uploads.size(), 1);
    const QString expectedKey = QStringLiteral("users/u1/avatars/") +
                                QString::number(clock.now().toMSecsSinceEpoch()) +
                                QStringLiteral(".jpg");
    EXPECT_EQ(uploads.first().key, expectedKey);
    EXPECT_EQ(uploads.first().path, QStringLiteral("/tmp/me"));
    EXPECT_EQ(server.requestsTo("/user/update-profile").first().body,
              (QByteArray(R"({"nickname":"Neo","avatar":")") + expectedKey.toUtf8() + "\"}"));
    EXPECT_EQ(user.state().user()->nickname, QStringLiteral("Neo"));
    EXPECT_EQ(user.state().user()->avatar, expectedKey);

    awaitTask(user.updateUserProfile(
        PickedFile{QStringLiteral("/tmp/a.PNG "), QStringLiteral("a.PNG ")}, std::nullopt));
    EXPECT_TRUE(uploads.last().key.endsWith(QStringLiteral(".png")));

    // A failed upload: the failure state, and the error reaches the caller.
    failUploads = true;
    EXPECT_THROW(
        awaitTask(user.updateUserProfile(
            PickedFile{QStringLiteral("/tmp/b.jpg"), QStringLiteral("b.jpg")}, std::nullopt)),
        std::runtime_error);
    ASSERT_NE(user.state().failure(), nullptr);
    EXPECT_EQ(user.state().failure()->message, QStringLiteral("upload refused"));
}

} // namespace
} // namespace velmo::testing
