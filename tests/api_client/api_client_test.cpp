// ApiClient against the loopback server: headers and cookie, envelopes, failure reasons and
// texts, retries in virtual time, time-outs, cancellation, the server clock and the session.

#include "api_test_support.h"

#include "core/api_client/network_status.h"

#include <QSignalSpy>

using namespace std::chrono_literals;
using velmo::testing::ApiClientFixture;
using velmo::testing::awaitTask;
using velmo::testing::LoopbackHttpServer;
using velmo::testing::ServerResponse;
using velmo::testing::asJson;
using velmo::testing::asText;

namespace velmo {
namespace {

using ApiClientTest = ApiClientFixture;

TEST_F(ApiClientTest, SendsTheDefaultHeadersAndTheSessionCookie)
{
    server.on("GET", "/me", {ServerResponse::envelope("ok")});
    session->token = QStringLiteral("tok-1");

    const auto result = awaitTask(client->get<QString>(QStringLiteral("/me"), asText()));

    ASSERT_TRUE(result.isSuccess()) << result.toString().toStdString();
    EXPECT_EQ(result.data(), QStringLiteral("ok"));
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("x-app-version"), "2.3.4");
    EXPECT_EQ(request.header("x-timezone"), "Asia/Shanghai");
    EXPECT_EQ(request.header("x-segment-boundaries"), "ordered");
    EXPECT_EQ(request.header("x-playback-sources"), "separated");
    EXPECT_EQ(request.header("x-transcript-types"), "web_article");
    EXPECT_EQ(request.header("x-platform"), "windows");
    EXPECT_EQ(request.header("cookie"), "session=tok-1");
    EXPECT_EQ(request.headerCount("cookie"), 1);
}

} // namespace
} // namespace velmo
