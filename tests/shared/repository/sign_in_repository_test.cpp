// The account repository's sign-in, sign-out, binding and device calls against the loopback
// server: the requests and the device headers on the wire, the typed sign-in failures, the
// WeChat poll's three outcomes, the sign-out budget in virtual time and the device list.

#include "repository_test_support.h"
#include "shared/exception/sign_in_exceptions.h"
#include "shared/repository/auth_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::WireRequest;

Session issuedSession()
{
    return Session{QStringLiteral("s1"),  testing::sampleTime(), testing::sampleTime(),
                   testing::sampleTime(), QStringLiteral("u1"),  QStringLiteral("tok")};
}

User boundUser()
{
    User user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("Mia");
    return user;
}

class SignInRepositoryTest : public testing::RepositoryFixture
{
protected:
    AuthRepository auth() { return AuthRepository(*client, devices); }

    // A failure of the given status, without retries.
    ServerResponse status(int code, const char *message = "refused")
    {
        offline = true;
        return ServerResponse::json(code, json::Object{{"message", message}});
    }

    DeviceInfoService devices{[] {
        return DeviceMetadata{QStringLiteral("Mia's PC (李)"), QStringLiteral("desktop"),
                              QStringLiteral("windows"), QStringLiteral("Windows 11 23H2")};
    }};
};

TEST_F(SignInRepositoryTest, EachCallSendsItsRequest)
{
    testing::expectRequests(
        server,
        {
            {"sms code", [&] { awaitTask(auth().sendSmsCode(QStringLiteral("138"))); },
             WireRequest{"POST", "/auth/sign_in/sms_send_verify_code", R"({"mobile":"138"})"}},
            {"sms sign-in",
             [&] { awaitTask(auth().verifySmsCode(QStringLiteral("138"), QStringLiteral("42"))); },
             WireRequest{"POST", "/auth/sign_in/sms_verify_code",
                         R"({"mobile":"138","code":"42"})"}},
            {"google", [&] { awaitTask(auth().signInWithGoogle(QStringLiteral("g"))); },
             WireRequest{"POST", "/auth/sign_in/google", R"({"token":"g"})"}},
            {"wechat start",
             [&] { awaitTask(auth().initDesktopWechatLogin(QStringLiteral("st"))); },
             WireRequest{"POST", "/auth/sign_in/wechat/desktop/init", R"({"state":"st"})"}},
            {"wechat poll", [&] { awaitTask(auth().pollDesktopWechatLogin(QStringLiteral("st"))); },
             WireRequest{"POST", "/auth/sign_in/wechat/desktop/poll", R"({"state":"st"})"}},
            {"sign-out", [&] { awaitTask(auth().signOut()); },
             WireRequest{"POST", "/auth/sign-out", ""}},
            {"bind code",
             [&] { awaitTask(auth().sendBindMobileVerifyCode(QStringLiteral("139"))); },
             WireRequest{"POST", "/auth/bind/mobile/sms_send_verify_code", R"({"mobile":"139"})"}},
            {"bind mobile",
             [&] { awaitTask(auth().bindMobile(QStringLiteral("139"), QStringLiteral("1"))); },
             WireRequest{"POST", "/auth/bind/mobile/sms_verify_code",
                         R"({"mobile":"139","code":"1"})"}},
            {"rebind mobile",
             [&] {
                 awaitTask(auth().rebindMobile(QStringLiteral("0"), QStringLiteral("139"),
                                               QStringLiteral("1")));
             },
             WireRequest{"POST", "/auth/rebind/mobile",
                         R"({"oldCode":"0","mobile":"139","code":"1"})"}},
            {"unbind mobile", [&] { awaitTask(auth().unbindMobile(QStringLiteral("2"))); },
             WireRequest{"POST", "/auth/unbind/mobile/sms_verify_code", R"({"code":"2"})"}},
            {"bind google", [&] { awaitTask(auth().bindGoogle(QStringLiteral("g"))); },
             WireRequest{"POST", "/auth/bind/google", R"({"token":"g"})"}},
            {"rebind google", [&] { awaitTask(auth().rebindGoogle(QStringLiteral("g"))); },
             WireRequest{"POST", "/auth/rebind/google", R"({"token":"g"})"}},
            {"unbind google", [&] { awaitTask(auth().unbindGoogle()); },
             WireRequest{"POST", "/auth/unbind/google", ""}},
            {"unbind wechat", [&] { awaitTask(auth().unbindWechat()); },
             WireRequest{"POST", "/auth/unbind/wechat", ""}},
            {"devices", [&] { awaitTask(auth().getDevices()); },
             WireRequest{"GET", "/auth/devices", ""}},
            {"remove device", [&] { awaitTask(auth().removeDevice(QStringLiteral("s/1?x=.."))); },
             WireRequest{"DELETE", "/auth/devices/s%2F1%3Fx%3D..", ""}},
            {"primary device", [&] { awaitTask(auth().setPrimaryDevice(QStringLiteral("s2"))); },
             WireRequest{"PUT", "/auth/devices/primary", R"({"sessionId":"s2"})"}},
        },
        [](const RecordedRequest &request) {
            const QByteArray path = request.path();
            if (path.endsWith("sms_send_verify_code"))
                return ServerResponse::envelope(true);
            if (path.startsWith("/auth/sign_in/wechat/desktop/init"))
                return ServerResponse::envelope(json::Object{{"authorizeUrl", "https://w/a"}});
            if (path.startsWith("/auth/sign_in/"))
                return ServerResponse::envelope(issuedSession().toJson());
            if (path == "/auth/devices")
                return ServerResponse::envelope(json::Array{});
            if (path == "/auth/bind/google")
                return ServerResponse::envelope(
                    json::Object{{"id", "a1"}, {"accountId", "g1"}, {"providerId", "google"}});
            return ServerResponse::envelope(boundUser().toJson());
        });
}

TEST_F(SignInRepositoryTest, OnlySessionCallsSendTheDeviceHeaders)
{
    server.setFallback([](const RecordedRequest &request) {
        if (request.path().endsWith("/init"))
            return ServerResponse::envelope(json::Object{{"authorizeUrl", "https://w/a"}});
        return ServerResponse::envelope(issuedSession().toJson());
    });
    awaitTask(auth().verifySmsCode(QStringLiteral("138"), QStringLiteral("42")));
    awaitTask(auth().signInWithGoogle(QStringLiteral("g")));
    awaitTask(auth().initDesktopWechatLogin(QStringLiteral("st")));
    awaitTask(auth().pollDesktopWechatLogin(QStringLiteral("st")));
    const QList<RecordedRequest> sent = server.requests();
    ASSERT_EQ(sent.size(), 4);
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(sent[i].target.toStdString());
        EXPECT_EQ(sent[i].header("x-device-name"), QByteArray("Mia's%20PC%20(%E6%9D%8E)"));
        EXPECT_EQ(sent[i].header("x-device-type"), QByteArray("desktop"));
        EXPECT_EQ(sent[i].header("x-platform"), QByteArray("windows"));
        EXPECT_EQ(sent[i].header("x-os-version"), QByteArray("Windows%2011%2023H2"));
    }
    EXPECT_EQ(sent[3].header("x-device-name"), std::nullopt);
    EXPECT_EQ(sent[3].header("x-os-version"), std::nullopt);
}

TEST_F(SignInRepositoryTest, SmsSendFailuresCarryACode)
{
    // The client's own failure for a success without data.
    server.setFallback(
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Value(nullptr)); });
    const ApiResult<bool> clientNoData = awaitTask(client->post<bool>(
        QStringLiteral("/probe"), [](const json::Value &data) { return data.as_bool(); }));
    ASSERT_TRUE(clientNoData.isFailure());
    const QString noDataMessage = clientNoData.failure().message;
    ASSERT_TRUE(noDataMessage.contains(QLatin1Char(':')));

    const struct
    {
        const char *name;
        ServerResponse answer;
        QString code;
    } cases[] = {
        {"server answers false", ServerResponse::envelope(false),
         QStringLiteral("SMS_SEND_FAILED")},
        {"status and code", status(400, "SMS_MOBILE_NUMBER_ILLEGAL"),
         QStringLiteral("SMS_MOBILE_NUMBER_ILLEGAL")},
        {"message without a colon", testing::rejection("  too many requests "),
         QStringLiteral("too many requests")},
        {"blank message", testing::rejection("   "), QStringLiteral("SMS_SEND_FAILED")},
        {"no data", ServerResponse::envelope(json::Value(nullptr)),
         noDataMessage.mid(noDataMessage.lastIndexOf(QLatin1Char(':')) + 1)},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/auth/sign_in/sms_send_verify_code", {entry.answer});
        try {
            awaitTask(auth().sendSmsCode(QStringLiteral("138")));
            ADD_FAILURE() << "no exception";
        } catch (const SmsSendFailedException &error) {
            EXPECT_EQ(error.code(), entry.code);
        }
    }
    server.on("POST", "/auth/sign_in/sms_send_verify_code", {ServerResponse::envelope(true)});
    EXPECT_TRUE(awaitTask(auth().sendSmsCode(QStringLiteral("138"))));
}

TEST_F(SignInRepositoryTest, SignInFailuresAreTyped)
{
    for (const ServerResponse &answer :
         {testing::rejection("wrong code"), ServerResponse::envelope(json::Value(nullptr)),
          ServerResponse::envelope(json::Object{{"id", "s1"}})}) {
        server.on("POST", "/auth/sign_in/sms_verify_code", {answer});
        EXPECT_THROW(awaitTask(auth().verifySmsCode(QStringLiteral("1"), QStringLiteral("2"))),
                     SmsVerifyFailedException);
    }

    server.on("POST", "/auth/sign_in/google",
              {testing::rejection("account disabled"), testing::rejection("")});
    for (const QString &expected :
         {QStringLiteral("account disabled"), QStringLiteral("Failed to sign in with Google")}) {
        try {
            awaitTask(auth().signInWithGoogle(QStringLiteral("g")));
            ADD_FAILURE() << "no exception";
        } catch (const GoogleSignInApiException &error) {
            EXPECT_EQ(error.message(), expected);
        }
    }

    server.on("POST", "/auth/sign_in/wechat/desktop/init",
              {ServerResponse::envelope(json::Object{}),
               ServerResponse::envelope(json::Object{{"authorizeUrl", ""}}),
               ServerResponse::envelope(json::Object{{"authorizeUrl", 5}}), testing::rejection(),
               ServerResponse::envelope(json::Value(nullptr)),
               ServerResponse::envelope(json::Object{{"authorizeUrl", "https://w/a"}})});
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(awaitTask(auth().initDesktopWechatLogin(QStringLiteral("st"))),
                     WechatSignInException);
    EXPECT_EQ(awaitTask(auth().initDesktopWechatLogin(QStringLiteral("st"))),
              QStringLiteral("https://w/a"));
}

TEST_F(SignInRepositoryTest, WechatPollOutcomes)
{
    json::Object signedIn = issuedSession().toJson();
    signedIn["status"] = "confirmed";
    server.on("POST", "/auth/sign_in/wechat/desktop/poll",
              {ServerResponse::envelope(json::Object{{"status", "pending"}}),
               ServerResponse::envelope(json::Value(nullptr)), ServerResponse::envelope("waiting"),
               ServerResponse::envelope(signedIn),
               ServerResponse::envelope(issuedSession().toJson()), status(404, "expired")});
    const auto poll = [&] {
        return awaitTask(auth().pollDesktopWechatLogin(QStringLiteral("st")));
    };
    EXPECT_EQ(poll(), WechatDesktopPollResult::pending());
    EXPECT_EQ(poll(), WechatDesktopPollResult::pending());
    EXPECT_EQ(poll(), WechatDesktopPollResult::pending());
    EXPECT_EQ(poll(), WechatDesktopPollResult::success(issuedSession()));
    EXPECT_EQ(poll(), WechatDesktopPollResult::success(issuedSession()));
    EXPECT_EQ(poll(), WechatDesktopPollResult::expired());

    server.on("POST", "/auth/sign_in/wechat/desktop/poll",
              {status(500, "boom"), testing::rejection("gone"),
               ServerResponse::envelope(json::Object{{"status", "confirmed"}})});
    EXPECT_THROW(poll(), WechatSignInException);
    EXPECT_THROW(poll(), WechatSignInException);
    // An object that is no session fails with the reading error itself.
    EXPECT_THROW(poll(), json::TypeError);
}

TEST_F(SignInRepositoryTest, SignOutGivesUpAfterThreeSeconds)
{
    server.on("POST", "/auth/sign-out", {ServerResponse::held(), testing::rejection()});
    auto task = auth().signOut();
    ASSERT_TRUE(server.waitForRequests(1));
    advanceWhenDueIn(AuthRepository::kSignOutBudget);
    awaitTask(std::move(task));
    EXPECT_EQ(clock.pendingTimers(), 0);

    // A quick answer stops the budget's timer.
    awaitTask(auth().signOut());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(SignInRepositoryTest, DevicesAreReadWhole)
{
    const json::Object primary{{"id", "s1"},
                               {"deviceName", "Mia's PC"},
                               {"isPrimary", true},
                               {"isCurrent", true},
                               {"lastActiveAt", "2026-01-05T09:00:00.000Z"},
                               {"createdAt", "2025-12-01T08:00:00.000Z"}};
    const json::Object sparse{
        {"id", "s2"}, {"isPrimary", nullptr}, {"createdAt", "2025-12-02T08:00:00.000Z"}};
    server.on("GET", "/auth/devices",
              {ServerResponse::envelope(json::Array{primary, sparse}),
               ServerResponse::envelope(json::Array{primary, json::Object{{"id", "s3"}}}),
               ServerResponse::envelope(json::Value(nullptr)), testing::rejection()});

    const QList<DeviceSession> devices = awaitTask(auth().getDevices());
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].id, QStringLiteral("s1"));
    EXPECT_EQ(devices[0].deviceName, QStringLiteral("Mia's PC"));
    EXPECT_TRUE(devices[0].isPrimary);
    EXPECT_TRUE(devices[0].isCurrent);
    EXPECT_EQ(devices[0].lastActiveAt, testing::sampleTime());
    EXPECT_EQ(devices[1].id, QStringLiteral("s2"));
    EXPECT_FALSE(devices[1].isPrimary);
    EXPECT_FALSE(devices[1].isCurrent);
    EXPECT_EQ(devices[1].deviceName, std::nullopt);
    EXPECT_EQ(devices[1].lastActiveAt, std::nullopt);

    // One element without `createdAt`, no data and a rejection all give no devices.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(awaitTask(auth().getDevices()).isEmpty());
}

TEST_F(SignInRepositoryTest, DeviceChangesTellWhetherTheServerAccepted)
{
    server.on("DELETE", "/auth/devices/s1",
              {ServerResponse::envelope(json::Value(nullptr)), testing::rejection(), status(403)});
    EXPECT_TRUE(awaitTask(auth().removeDevice(QStringLiteral("s1"))));
    EXPECT_FALSE(awaitTask(auth().removeDevice(QStringLiteral("s1"))));
    EXPECT_FALSE(awaitTask(auth().removeDevice(QStringLiteral("s1"))));
    server.on("PUT", "/auth/devices/primary",
              {ServerResponse::envelope(json::Object{}), testing::rejection()});
    EXPECT_TRUE(awaitTask(auth().setPrimaryDevice(QStringLiteral("s1"))));
    EXPECT_FALSE(awaitTask(auth().setPrimaryDevice(QStringLiteral("s1"))));
}

TEST_F(SignInRepositoryTest, BindingsHandBackResultsAndUnbindingsThrow)
{
    server.setFallback([](const RecordedRequest &) { return testing::rejection("taken"); });
    const ApiFailure taken =
        testing::apiFailure(QStringLiteral("taken"), ApiFailureReason::serverRejected);
    EXPECT_EQ(awaitTask(auth().bindMobile(QStringLiteral("1"), QStringLiteral("2"))),
              ApiResult<User>::failure(taken));
    EXPECT_EQ(awaitTask(auth().bindGoogle(QStringLiteral("g"))),
              ApiResult<Account>::failure(taken));
    EXPECT_THROW(awaitTask(auth().unbindMobile(QStringLiteral("2"))), UnbindMobileException);
    EXPECT_THROW(awaitTask(auth().unbindGoogle()), UnbindGoogleException);
    EXPECT_THROW(awaitTask(auth().unbindWechat()), UnbindWechatException);

    server.setFallback(
        [](const RecordedRequest &) { return ServerResponse::envelope(boundUser().toJson()); });
    EXPECT_EQ(awaitTask(auth().rebindGoogle(QStringLiteral("g"))),
              ApiResult<User>::success(boundUser()));
    EXPECT_EQ(awaitTask(auth().unbindWechat()), boundUser());
}

} // namespace
} // namespace velmo
