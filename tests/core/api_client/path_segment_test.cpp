// The repository frame's path segments: any text stays inside one segment, as the request line
// carries it.

#include "api_test_support.h"
#include "core/api_client/repository_frame.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::ServerResponse;

TEST(PathSegment, APathSegmentKeepsOnlyUnreservedCharacters)
{
    const struct
    {
        QString text;
        QString segment;
    } cases[] = {
        {QStringLiteral("Az09-_.!~*'()"), QStringLiteral("Az09-_.!~*'()")},
        {QStringLiteral("1/../files?x=1"), QStringLiteral("1%2F..%2Ffiles%3Fx%3D1")},
        {QStringLiteral("a b#c&d%e+f:g@h;i,j"),
         QStringLiteral("a%20b%23c%26d%25e%2Bf%3Ag%40h%3Bi%2Cj")},
        {QStringLiteral("猫é"), QStringLiteral("%E7%8C%AB%C3%A9")},
        {QStringLiteral("."), QStringLiteral("%2E")},
        {QStringLiteral(".."), QStringLiteral("%2E%2E")},
        {QStringLiteral("..."), QStringLiteral("%2E%2E%2E")},
        {QStringLiteral("..a"), QStringLiteral("..a")},
        {QString(), QString()},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.text.toStdString());
        EXPECT_EQ(encodePathSegment(entry.text), entry.segment);
    }
}

class PathSegmentTest : public testing::ApiClientFixture
{};

TEST_F(PathSegmentTest, AnEncodedSegmentReachesTheServerAsOneSegment)
{
    server.setFallback(
        [](const testing::RecordedRequest &) { return ServerResponse::envelope(1); });
    const auto result = awaitTask(client->get<json::Value>(
        QStringLiteral("/user/") + encodePathSegment(QStringLiteral("1/../files?x=1")),
        testing::asJson()));
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(server.requests().last().target, QByteArray("/user/1%2F..%2Ffiles%3Fx%3D1"));
}

TEST_F(PathSegmentTest, APathWithADotSegmentIsNeverSent)
{
    server.setFallback(
        [](const testing::RecordedRequest &) { return ServerResponse::envelope(1); });
    for (const QString &text : {QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(text.toStdString());
        const auto result = awaitTask(client->get<json::Value>(
            QStringLiteral("/user/") + encodePathSegment(text), testing::asJson()));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.failure().reason, ApiFailureReason::unknown);
        EXPECT_TRUE(result.failure().message.startsWith(QStringLiteral("未知错误: ")));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace velmo
