// The reminders' push client over the engine's method channel: nothing answers until the native
// side registers a handler, and the client reads the native side's answers.

#include "engine_method_channel.h"
#include "features/notifications/native_push.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QVariantMap>

namespace velmo {
namespace {

using engine::BinaryMessenger;
using engine::ChannelSide;
using engine::MethodCall;
using engine::MethodReply;
using engine::MethodResponse;

TEST(PushChannel, WithoutANativeHandlerEveryCallIsNotImplemented)
{
    BinaryMessenger messenger;
    EngineMethodChannel channel(&messenger, NativePush::channelName());
    NativePush push(channel);
    try {
        testing::awaitTask(push.configuredChannel());
        ADD_FAILURE() << "answered";
    } catch (const PlatformMethodException &error) {
        EXPECT_TRUE(error.isNotImplemented());
        EXPECT_EQ(error.channel(), QStringLiteral("zov.ad.odarider/notifications"));
        EXPECT_EQ(error.method(), QStringLiteral("configuredChannel"));
    }
    EXPECT_THROW(testing::awaitTask(push.takeOpened()), PlatformMethodException);
    // The steps without a device call complete.
    testing::awaitTask(push.deactivate());
    testing::awaitTask(push.confirmRegistration(QStringLiteral("u1"), QStringLiteral("apns"),
                                                QStringLiteral("t")));
}

TEST(PushChannel, TheClientReadsTheNativeSidesAnswers)
{
    BinaryMessenger messenger;
    QList<MethodCall> calls;
    QHash<QString, MethodResponse> answers{
        {QStringLiteral("configuredChannel"), MethodResponse::success(QStringLiteral("fcm"))},
        {QStringLiteral("register"), MethodResponse::success(QVariantMap{
                                         {QStringLiteral("authorized"), true},
                                         {QStringLiteral("token"), QStringLiteral("tok")},
                                         {QStringLiteral("environment"), QStringLiteral("sandbox")},
                                         {QStringLiteral("channel"), QVariant()}})},
        {QStringLiteral("takeOpened"), MethodResponse::success(QVariant())},
    };
    messenger.setHandler(ChannelSide::Native, NativePush::channelName(),
                         [&](const MethodCall &call, MethodReply reply) {
                             calls.append(call);
                             reply(answers.value(call.method, MethodResponse::notImplemented()));
                         });
    EngineMethodChannel channel(&messenger, NativePush::channelName());
    NativePush push(channel);

    EXPECT_EQ(testing::awaitTask(push.configuredChannel()), QStringLiteral("fcm"));
    const std::optional<NativePushRegistration> registration =
        testing::awaitTask(push.registerDevice(QStringLiteral("u1")));
    ASSERT_TRUE(registration.has_value());
    EXPECT_EQ(registration->channel, QStringLiteral("apns"));
    EXPECT_EQ(registration->token, QStringLiteral("tok"));
    EXPECT_EQ(registration->environment, QStringLiteral("sandbox"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].arguments,
              QVariant(QVariantMap{{QStringLiteral("requestPermission"), false},
                                   {QStringLiteral("accountId"), QStringLiteral("u1")}}));
    // A null opening reads as none.
    EXPECT_FALSE(testing::awaitTask(push.takeOpened()));
    answers.insert(QStringLiteral("takeOpened"), MethodResponse::success(true));
    EXPECT_TRUE(testing::awaitTask(push.takeOpened()));

    // An answer without "authorized" true gives no registration; an error reaches the caller.
    answers.insert(QStringLiteral("register"), MethodResponse::success(QVariant()));
    EXPECT_FALSE(testing::awaitTask(push.registerDevice(QStringLiteral("u1"))).has_value());
    answers.insert(QStringLiteral("configuredChannel"),
                   MethodResponse::error(QStringLiteral("UNAVAILABLE"), QStringLiteral("no")));
    try {
        testing::awaitTask(push.configuredChannel());
        ADD_FAILURE() << "answered";
    } catch (const PlatformMethodException &error) {
        EXPECT_FALSE(error.isNotImplemented());
        EXPECT_EQ(error.code(), QStringLiteral("UNAVAILABLE"));
    }
}

} // namespace
} // namespace velmo
