#include "velmo_engine/method_channel.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

using namespace velmo::engine;

TEST(MethodChannel, RepliesArriveLaterWithSuccessErrorOrNotImplemented)
{
    BinaryMessenger messenger;
    MethodChannel native(&messenger, QStringLiteral("speech"), ChannelSide::Native);
    MethodChannel app(&messenger, QStringLiteral("speech"), ChannelSide::App);
    native.setMethodCallHandler([](const MethodCall &call, MethodReply reply) {
        if (call.method == QStringLiteral("start"))
            reply(MethodResponse::success(call.arguments.toInt() + 1));
        else if (call.method == QStringLiteral("stop"))
            reply(MethodResponse::error(QStringLiteral("not_started"),
                                        QStringLiteral("nothing to stop"), 3));
        else
            reply(MethodResponse::notImplemented());
    });

    QList<MethodResponse> replies;
    app.invokeMethod(QStringLiteral("start"), 41, [&](MethodResponse r) { replies << r; });
    app.invokeMethod(QStringLiteral("stop"), {}, [&](MethodResponse r) { replies << r; });
    app.invokeMethod(QStringLiteral("other"), {}, [&](MethodResponse r) { replies << r; });
    MethodChannel unknown(&messenger, QStringLiteral("missing"), ChannelSide::App);
    unknown.invokeMethod(QStringLiteral("x"), {}, [&](MethodResponse r) { replies << r; });
    EXPECT_TRUE(replies.isEmpty()); // never answered inside the call

    ASSERT_TRUE(velmo::testing::waitUntil([&] { return replies.size() == 4; }, 1000));
    EXPECT_EQ(replies[0], MethodResponse::success(42));
    EXPECT_EQ(replies[1].error(),
              (MethodError{QStringLiteral("not_started"), QStringLiteral("nothing to stop"), 3}));
    EXPECT_EQ(replies[2].kind(), MethodResponse::Kind::NotImplemented);
    EXPECT_EQ(replies[3].kind(), MethodResponse::Kind::NotImplemented);
}

namespace {
QCoro::Task<MethodResponse> callAndAwait(const MethodChannel &channel)
{
    co_return co_await channel.call(QStringLiteral("ping"));
}
} // namespace

TEST(MethodChannel, NativeSideCallsBackIntoTheAppAndCoroutinesAwaitReplies)
{
    BinaryMessenger messenger;
    MethodChannel native(&messenger, QStringLiteral("push"), ChannelSide::Native);
    MethodChannel app(&messenger, QStringLiteral("push"), ChannelSide::App);
    QStringList received;
    app.setMethodCallHandler([&](const MethodCall &call, MethodReply reply) {
        received << call.method;
        reply(MethodResponse::success(QStringLiteral("pong")));
    });

    auto task = callAndAwait(native);
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return task.isReady(); }, 1000));
    EXPECT_EQ(received, QStringList{QStringLiteral("ping")});
    EXPECT_EQ(QCoro::waitFor(std::move(task)), MethodResponse::success(QStringLiteral("pong")));

    // A reply given twice counts once.
    int count = 0;
    native.setMethodCallHandler([](const MethodCall &, MethodReply reply) {
        reply(MethodResponse::success());
        reply(MethodResponse::success());
    });
    app.invokeMethod(QStringLiteral("twice"), {}, [&](MethodResponse) { ++count; });
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return count == 1; }, 1000));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(count, 1);
}
