// SMS sign-in and the saving of a session: what reaches the server, what is stored, which
// account traces are cleared, the identity and the failures.

#include "auth_test_support.h"

#include "features/text_import/text_import_local_state.h"
#include "shared/exception/sign_in_exceptions.h"
#include "shared/storage/small_preference_stores.h"

namespace velmo::testing {
namespace {

using SmsSignInTest = AuthFixture;

void answerSession(LoopbackHttpServer &server, const Session &session)
{
    server.on("POST", "/auth/sign_in/sms_verify_code",
              {ServerResponse::envelope(session.toJson())});
}

TEST_F(SmsSignInTest, SendsTheNumberAsTypedAndStoresTheSession)
{
    server.on("POST", "/auth/sign_in/sms_send_verify_code", {ServerResponse::envelope(true)});
    answerSession(server, sampleSession(QStringLiteral("u7")));
    AuthCubit &auth = create();
    followStates();

    awaitTask(auth.sendSmsCode(QStringLiteral(" 138 0000 ")));
    awaitTask(auth.verifySmsCode(QStringLiteral(" 138 0000 "), QStringLiteral("1234")));

    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"mobile":" 138 0000 "})"));
    EXPECT_EQ(server.requests()[1].body, QByteArray(R"({"mobile":" 138 0000 ","code":"1234"})"));

    EXPECT_EQ(sessions.getSession(), sampleSession(QStringLiteral("u7")));
    EXPECT_EQ(credentials.entries.value(SessionStorage::tokenKey(QStringLiteral("s1"))),
              QStringLiteral("tok-s1"));
    EXPECT_FALSE(preferences->getString(QStringLiteral("session"))
                     .value_or(QString())
                     .contains(QStringLiteral("tok-s1")));
    EXPECT_EQ(UserStorage(*preferences).getUserId(), QStringLiteral("u7"));
    EXPECT_EQ(auth.identityUserId(), QStringLiteral("u7"));
    EXPECT_EQ(auth.identityVersion(), 1);
    EXPECT_EQ(identities, (QList<std::optional<QString>>{QStringLiteral("u7")}));
    EXPECT_TRUE(auth.state().authenticated);
    EXPECT_FALSE(auth.state().loading);
    // loading on and off for the code, on for the verification, then signed in.
    ASSERT_EQ(states.size(), 4);
    EXPECT_TRUE(states[0].loading);
    EXPECT_FALSE(states[1].loading);
    EXPECT_TRUE(states[2].loading);
    EXPECT_TRUE(states[3].authenticated);
    ASSERT_TRUE(waitUntil([&] { return !analytics.isEmpty(); }));
    EXPECT_EQ(analytics, QStringList{QStringLiteral(R"(identify u7 {"session_id":"s1"})")});
}

TEST_F(SmsSignInTest, ClearsThePreviousAccountsTracesOnlyForAnotherUser)
{
    struct Case
    {
        const char *name;
        std::optional<QString> stored;
        bool clears;
    };
    const QList<Case> cases{
        {"same user", QStringLiteral("u7"), false},
        {"none stored", std::nullopt, true},
        {"other user", QStringLiteral("u3"), true},
    };
    answerSession(server, sampleSession(QStringLiteral("u7")));
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        if (entry.stored)
            storePreference(UserStorage::kUserIdKey, *entry.stored);
        else
            awaitTask(awaitCommit(preferences->remove(QLatin1String(UserStorage::kUserIdKey))));
        awaitTask(awaitCommit(
            preferences->setInt(QLatin1String(ReviewPromptStorage::kStudyActionsKey), 3)));
        awaitTask(awaitCommit(
            preferences->setBool(QLatin1String(ReviewPromptStorage::kHasImportedKey), true)));
        awaitTask(awaitCommit(preferences->setStringList(
            QLatin1String(VolatileSourceNoticeStorage::kSeenPlatformsKey),
            {QStringLiteral("douyin")})));
        storePreference(kTextImportDraftKey, QStringLiteral("draft"));
        push.deactivations = 0;

        AuthCubit &auth = create();
        awaitTask(auth.verifySmsCode(QStringLiteral("1"), QStringLiteral("2")));

        const bool kept = !entry.clears;
        EXPECT_EQ(push.deactivations, entry.clears ? 1 : 0);
        for (const char *key :
             {ReviewPromptStorage::kStudyActionsKey, ReviewPromptStorage::kHasImportedKey,
              VolatileSourceNoticeStorage::kSeenPlatformsKey, kTextImportDraftKey})
            EXPECT_EQ(preferences->containsKey(QLatin1String(key)), kept) << key;
        EXPECT_EQ(UserStorage(*preferences).getUserId(), QStringLiteral("u7"));
        // Every sign-in raises the version, also for the same user.
        EXPECT_EQ(auth.identityVersion(), 1);
        EXPECT_TRUE(auth.state().authenticated);
    }
}

TEST_F(SmsSignInTest, FailuresReachTheCaller)
{
    server.on(
        "POST", "/auth/sign_in/sms_send_verify_code",
        {ServerResponse::json(400, json::Object{{"message", "400:SMS_MOBILE_NUMBER_ILLEGAL"}})});
    server.on("POST", "/auth/sign_in/sms_verify_code",
              {ServerResponse::json(400, json::Object{{"message", "bad code"}})});
    AuthCubit &auth = create();

    try {
        awaitTask(auth.sendSmsCode(QStringLiteral("+1 555")));
        ADD_FAILURE() << "no exception";
    } catch (const SmsSendFailedException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("SMS_MOBILE_NUMBER_ILLEGAL"));
    }
    EXPECT_FALSE(auth.state().loading);
    EXPECT_THROW(awaitTask(auth.verifySmsCode(QStringLiteral("1"), QStringLiteral("2"))),
                 SmsVerifyFailedException);
    EXPECT_FALSE(auth.state().loading);
    EXPECT_FALSE(auth.state().authenticated);
    EXPECT_EQ(auth.identityVersion(), 0);
}

TEST_F(SmsSignInTest, AFailingPreferencesWriteFailsTheSignIn)
{
    answerSession(server, sampleSession(QStringLiteral("u7")));
    const std::unique_ptr<PreferencesStore> failing = PreferencesStore::unsaved(
        QDir(dir.path()).filePath(QStringLiteral("x.json")), QStringLiteral("disk full"));
    SessionStorage failingSessions(*failing, secrets, clock);
    AuthEnvironment env = environment();
    env.preferences = failing.get();
    env.sessions = &failingSessions;
    cubit = std::make_unique<AuthCubit>(std::move(env));

    EXPECT_ANY_THROW(awaitTask(cubit->verifySmsCode(QStringLiteral("1"), QStringLiteral("2"))));
    EXPECT_FALSE(cubit->state().authenticated);
    EXPECT_FALSE(cubit->state().loading);
    EXPECT_EQ(cubit->identityVersion(), 0);
}

TEST_F(SmsSignInTest, AnalyticsFailureIsOnlyLogged)
{
    answerSession(server, sampleSession(QStringLiteral("u7")));
    failAnalytics = true;
    LogCapture log;
    AuthCubit &auth = create();

    awaitTask(auth.verifySmsCode(QStringLiteral("1"), QStringLiteral("2")));

    EXPECT_TRUE(auth.state().authenticated);
    EXPECT_TRUE(waitUntil([&] {
        return log.linesOf(QStringLiteral("AuthCubit"))
            .contains(QStringLiteral("PostHog identify failed (ignored): analytics down"));
    }));
}

TEST_F(SmsSignInTest, PageHooksPublishOnlyChanges)
{
    answerSession(server, sampleSession(QStringLiteral("u7")));
    AuthCubit &auth = create();
    followStates();

    auth.resetAuthenticatedIfNeeded();
    awaitTask(auth.canSignInWithOneTimeToken());
    EXPECT_TRUE(states.isEmpty());

    awaitTask(auth.verifySmsCode(QStringLiteral("1"), QStringLiteral("2")));
    auth.resetAuthenticatedIfNeeded();
    EXPECT_FALSE(auth.state().authenticated);
    awaitTask(auth.verifySmsCode(QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_TRUE(auth.state().authenticated);
    EXPECT_EQ(auth.identityVersion(), 2);
}

} // namespace
} // namespace velmo::testing
