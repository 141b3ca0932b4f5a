// WeChat sign-in on the desktop: the authorization page, the polls every 2 s on the fake clock,
// and the outcome codes the holder keeps.

#include "auth_test_support.h"

#include "features/auth/wechat_desktop_auth_service.h"
#include "shared/exception/sign_in_exceptions.h"

#include <QRegularExpression>

namespace velmo::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kInit[] = "/auth/sign_in/wechat/desktop/init";
constexpr char kPoll[] = "/auth/sign_in/wechat/desktop/poll";

class WechatSignInTest : public AuthFixture
{
public:
    WechatSignInTest()
    {
        server.on("POST", kInit,
                  {ServerResponse::envelope(
                      json::Object{{"authorizeUrl", "https://open.example/connect?x=1"}})});
    }

    qsizetype polls() const { return server.requestsTo(kPoll).size(); }

    // Waits until the service sleeps before its next poll, then lets the 2 s pass.
    void nextPoll()
    {
        const qsizetype before = polls();
        ASSERT_TRUE(waitUntil([this] {
            return clock.nextTimerDueIn() == WechatDesktopAuthService::kPollInterval;
        })) << "polls so far: "
            << before;
        clock.advance(WechatDesktopAuthService::kPollInterval);
        ASSERT_TRUE(waitUntil([this, before] { return polls() == before + 1; }));
    }

    static ServerResponse pending()
    {
        return ServerResponse::envelope(json::Object{{"status", "pending"}});
    }
};

TEST_F(WechatSignInTest, PollsEveryTwoSecondsUntilASession)
{
    server.on("POST", kPoll,
              {pending(), pending(),
               ServerResponse::envelope(sampleSession(QStringLiteral("w1")).toJson())});
    AuthCubit &auth = create();
    auto task = auth.signInWithWechat();
    ASSERT_TRUE(server.waitForRequests(1));

    const QByteArray initBody = server.requestsTo(kInit).first().body;
    const QString state =
        QString::fromUtf8(json::parse(initBody).as_object().at("state").as_string().c_str());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(state).hasMatch());
    ASSERT_TRUE(waitUntil([this] { return !launcher.external.isEmpty(); }));
    EXPECT_EQ(launcher.external.first(), QUrl(QStringLiteral("https://open.example/connect?x=1")));

    // The first poll comes 2 s after the start, not at once.
    ASSERT_TRUE(waitUntil([this] { return clock.nextTimerDueIn().has_value(); }));
    clock.advance(1999ms);
    EXPECT_EQ(polls(), 0);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([this] { return polls() == 1; }));
    nextPoll();
    nextPoll();
    awaitTask(std::move(task));

    EXPECT_EQ(server.requestsTo(kPoll).last().body,
              QByteArray(R"({"state":")") + state.toUtf8() + QByteArray(R"("})"));
    EXPECT_TRUE(auth.state().authenticated);
    EXPECT_FALSE(auth.state().wechatSignInLoading);
    EXPECT_EQ(auth.state().wechatSignInErrorMessage, std::nullopt);
    EXPECT_EQ(auth.identityUserId(), QStringLiteral("w1"));
}

TEST_F(WechatSignInTest, OutcomesOfTheFlow)
{
    AuthCubit &auth = create();

    // An expired state (HTTP 404) ends it without a session.
    server.on("POST", kPoll,
              {ServerResponse::json(404, json::Object{{"message", "state not found"}})});
    auto expired = auth.signInWithWechat();
    nextPoll();
    awaitTask(std::move(expired));
    EXPECT_EQ(auth.state().wechatSignInErrorMessage, QStringLiteral("WECHAT_SIGNIN_CANCELLED"));

    // Another poll failure is logged and ends it the same way.
    LogCapture log;
    server.on("POST", kPoll, {ServerResponse::json(500, json::Object{{"message", "boom"}})});
    auto failed = auth.signInWithWechat();
    nextPoll();
    awaitTask(std::move(failed));
    EXPECT_EQ(auth.state().wechatSignInErrorMessage, QStringLiteral("WECHAT_SIGNIN_CANCELLED"));
    EXPECT_EQ(log.linesOf(QStringLiteral("wechat_desktop")).size(), 1);
    EXPECT_TRUE(log.linesOf(QStringLiteral("wechat_desktop"))
                    .first()
                    .startsWith(QStringLiteral("poll error: ")));

    // A refused start.
    server.on("POST", kInit, {ServerResponse::json(500, json::Object{{"message", "no"}})});
    awaitTask(auth.signInWithWechat());
    EXPECT_EQ(auth.state().wechatSignInErrorMessage, QStringLiteral("WECHAT_SIGNIN_FAILED"));
    EXPECT_FALSE(auth.state().wechatSignInLoading);

    // An authorization address that is no web address is not opened.
    server.on("POST", kInit,
              {ServerResponse::envelope(json::Object{{"authorizeUrl", "file:///etc/passwd"}})});
    const qsizetype before = polls();
    awaitTask(auth.signInWithWechat());
    EXPECT_EQ(auth.state().wechatSignInErrorMessage, QStringLiteral("WECHAT_SIGNIN_CANCELLED"));
    EXPECT_EQ(polls(), before);
    EXPECT_TRUE(launcher.external.size() <= 2);

    // Linking WeChat is not offered here.
    auth.bindWechat();
    EXPECT_EQ(auth.state().wechatSignInErrorMessage,
              QStringLiteral("WECHAT_SIGNIN_UNSUPPORTED_PLATFORM"));
    EXPECT_FALSE(auth.state().wechatSignInLoading);
    EXPECT_FALSE(auth.state().authenticated);
}

TEST_F(WechatSignInTest, GivesUpAfter540SecondsAndAtMost270Polls)
{
    server.on("POST", kPoll, {pending()});
    AuthCubit &auth = create();
    LogCapture log;
    auto task = auth.signInWithWechat();
    auto second = auth.signInWithWechat();
    awaitTask(std::move(second));
    EXPECT_TRUE(log.linesOf(QStringLiteral("wechat_sign_in"))
                    .contains(QStringLiteral("WeChat sign in already in progress")));
    ASSERT_TRUE(server.waitForRequests(1));
    while (polls() < 270)
        nextPoll();
    awaitTask(std::move(task));
    EXPECT_EQ(polls(), 270);
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(auth.state().wechatSignInErrorMessage, QStringLiteral("WECHAT_SIGNIN_CANCELLED"));
    EXPECT_FALSE(auth.state().wechatSignInLoading);
}

TEST_F(WechatSignInTest, AnAddressTheSystemCannotLaunchGoesToTheBrowserView)
{
    launcher.launchable = false;
    server.on("POST", kPoll,
              {pending(), ServerResponse::envelope(sampleSession(QStringLiteral("w2")).toJson())});
    AuthCubit &auth = create();
    auto task = auth.signInWithWechat();
    ASSERT_TRUE(server.waitForRequests(1));
    // Handed to the browser view (whose own check asks the launcher again) and counted as opened.
    ASSERT_TRUE(waitUntil([this] { return launcher.asked.size() == 2; }));
    EXPECT_TRUE(launcher.external.isEmpty());
    nextPoll();
    nextPoll();
    awaitTask(std::move(task));
    EXPECT_TRUE(auth.state().authenticated);
}

} // namespace
} // namespace velmo::testing
