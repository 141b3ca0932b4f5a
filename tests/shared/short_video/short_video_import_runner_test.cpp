// The import runner on the fake clock: which attempt runs, with how much time, and what a failed
// run raises; the HTTP client of a device attempt; the texts of a failed import.

#include "short_video_test_support.h"

#include "core/api_client/cancellable_wait.h"
#include "shared/services/short_video_import_runner.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::ServerResponse;
using testing::Started;
using Runner = ShortVideoImportRunner;

// A device attempt that answers after `after` on the clock (never, for a zero), by failing with
// `failure` when one is given.
QCoro::Task<QString> deviceAnswer(Clock &clock, CancelToken token, std::chrono::milliseconds after,
                                  std::optional<QString> failure, std::optional<CancelToken> *seen)
{
    if (seen)
        *seen = token;
    std::vector<CancelToken> tokens(1, token);
    co_await waitUnlessCancelled(clock, after.count() > 0 ? after : 1h, std::move(tokens));
    if (failure)
        throw PlainException(*failure);
    co_return QStringLiteral("device");
}

struct Row
{
    const char *name;
    const char *mode;
    // Zero: still busy at the deadline.
    std::chrono::milliseconds deviceAfter;
    std::optional<QString> deviceFailure;
    bool stop;
    // Expected:
    bool deviceRuns;
    std::optional<std::chrono::milliseconds> serverTimeLeft;
    const char *result;
};

TEST(ShortVideoImportRunnerTest, ModesAndTiming)
{
    const Row rows[] = {
        {"server first", "server-first", 1s, std::nullopt, false, false, 30s, "server"},
        {"device busy at the deadline", "device-first", 0ms, std::nullopt, false, true, 20s,
         "server"},
        {"device failing after 1 s", "device-first", 1s, QStringLiteral("boom"), false, true, 29s,
         "server"},
        {"device succeeding", "device-first", 2s, std::nullopt, false, true, std::nullopt,
         "device"},
        {"stop test true", "device-first", 1s, QStringLiteral("这是图文笔记"), true, true,
         std::nullopt, "Exception: 这是图文笔记"},
        {"unknown mode", "sideways", 1s, QStringLiteral("boom"), false, true, 29s, "server"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FakeClock clock;
        const Runner runner(clock);
        bool deviceRan = false;
        std::optional<CancelToken> deviceToken;
        std::optional<std::chrono::microseconds> timeLeft;
        std::exception_ptr stopSaw;
        Runner::DeviceAttempt<QString> device = [&](CancelToken token) {
            deviceRan = true;
            return deviceAnswer(clock, token, row.deviceAfter, row.deviceFailure, &deviceToken);
        };
        Runner::StopTest stop = [&](std::exception_ptr error) {
            stopSaw = error;
            return row.stop;
        };
        Runner::ServerAttempt<QString> server =
            [&](CancelToken, std::chrono::microseconds left) -> QCoro::Task<QString> {
            timeLeft = left;
            co_return QStringLiteral("server");
        };
        Started<QString> run(
            runner.run<QString>(device, stop, QString::fromLatin1(row.mode), server));
        clock.advance(row.deviceAfter.count() > 0 ? row.deviceAfter : 10s);
        QString result;
        try {
            result = run.result();
        } catch (const PlainException &error) {
            result = error.toString();
        }
        EXPECT_EQ(result, QString::fromUtf8(row.result));
        EXPECT_EQ(deviceRan, row.deviceRuns);
        if (row.serverTimeLeft) {
            ASSERT_TRUE(timeLeft.has_value());
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*timeLeft),
                      *row.serverTimeLeft);
        } else {
            EXPECT_FALSE(timeLeft.has_value());
        }
        if (deviceToken) {
            // However the phase ended, its token is cancelled with it.
            EXPECT_TRUE(deviceToken->isCancelled());
            const QString reason = row.deviceAfter.count() > 0 ? Runner::phaseFinishedReason()
                                                               : Runner::deadlineReason();
            EXPECT_EQ(deviceToken->reason(), reason);
        }
        if (row.deviceAfter.count() == 0) {
            // The stop test saw the time-out.
            EXPECT_EQ(testing::errorText(stopSaw),
                      QStringLiteral("Exception: 视频解析超时，请重试"));
        }
    }
}

TEST(ShortVideoImportRunnerTest, DisabledFailsAtOnceAndNothingRuns)
{
    FakeClock clock;
    const Runner runner(clock);
    bool called = false;
    Runner::DeviceAttempt<QString> device = [&](CancelToken) -> QCoro::Task<QString> {
        called = true;
        co_return QString();
    };
    Runner::ServerAttempt<QString> server = [&](CancelToken,
                                                std::chrono::microseconds) -> QCoro::Task<QString> {
        called = true;
        co_return QString();
    };
    try {
        awaitTask(runner.run<QString>(device, {}, QStringLiteral("disabled"), server));
        FAIL() << "no failure";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("该平台链接导入已暂停"));
    }
    EXPECT_FALSE(called);
}

TEST(ShortVideoImportRunnerTest, DeviceOnlyRunsWithinTheTotalBudgetUnderTheCallersToken)
{
    FakeClock clock;
    const Runner runner(clock);
    Runner::DeviceAttempt<QString> busy = [&](CancelToken token) {
        return deviceAnswer(clock, token, 0ms, std::nullopt, nullptr);
    };
    Started<QString> timedOut(runner.runDeviceOnly<QString>(CancelToken(), busy));
    clock.advance(29s);
    EXPECT_FALSE(timedOut.done());
    clock.advance(1s);
    EXPECT_EQ(testing::errorText(timedOut.error()),
              QStringLiteral("Exception: 视频解析超时，请重试"));

    const CancelToken caller;
    Started<QString> cancelled(runner.runDeviceOnly<QString>(caller, busy));
    caller.cancel();
    EXPECT_THROW(cancelled.result(), RequestCancelledError);
}

TEST(ShortVideoImportRunnerTest, TheAttemptClientRefusesRequestsOfACancelledToken)
{
    FakeClock clock;
    LoopbackHttpServer server;
    server.on("GET", "/page", {ServerResponse::text(200, "ok")});
    const CancelToken token;
    token.cancel(QStringLiteral("import deadline"));
    const std::unique_ptr<WebHttpClient> client =
        shortVideoImportDio(testing::loopbackSettings(clock, server), token);
    EXPECT_EQ(client->settings().receiveTimeout, 10s);
    EXPECT_EQ(client->settings().connectTimeout, 10s);
    EXPECT_EQ(client->settings().sendTimeout, 10s);
    try {
        awaitTask(
            client->send(WebRequest(QUrl(server.baseUrl().toString() + QStringLiteral("/page")))));
        FAIL() << "no failure";
    } catch (const WebHttpException &error) {
        EXPECT_EQ(error.kind(), TransportErrorKind::cancel);
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // A live token is bound to every request: cancelling it aborts one in flight.
    const CancelToken live;
    const std::unique_ptr<WebHttpClient> bound =
        shortVideoImportDio(testing::loopbackSettings(clock, server), live);
    server.on("GET", "/held", {ServerResponse::held()});
    Started<WebResponse> held(
        bound->send(WebRequest(QUrl(server.baseUrl().toString() + QStringLiteral("/held")))));
    ASSERT_TRUE(server.waitForRequests(1));
    live.cancel(Runner::phaseFinishedReason());
    EXPECT_THROW(held.result(), WebHttpException);
    server.releaseHeld();
}

TEST(ShortVideoFailureTextTest, ExtractsTheShownMessage)
{
    EXPECT_EQ(extractLinkImportErrorMessage(
                  std::make_exception_ptr(PlainException(QStringLiteral("抖音页面访问超时")))),
              QStringLiteral("抖音页面访问超时"));
    EXPECT_EQ(extractLinkImportErrorMessage(
                  std::make_exception_ptr(ApiException(QStringLiteral("  server said  ")))),
              QStringLiteral("server said"));
    EXPECT_EQ(extractLinkImportErrorMessage(QStringLiteral("  a Exception: b ")),
              QStringLiteral("a Exception: b"));
    EXPECT_EQ(extractLinkImportErrorMessage(std::make_exception_ptr(ShortVideoTimeoutException())),
              QStringLiteral("视频解析超时，请重试"));
}

TEST(ShortVideoFailureTextTest, ClassifiesByTheFirstMatchingRow)
{
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("无法解析视频 ID"), QStringLiteral("video_id_not_found")},
        {QStringLiteral("Invalid Douyin URL"), QStringLiteral("video_id_not_found")},
        {QStringLiteral("未找到 TikTok 视频直链"), QStringLiteral("media_not_found")},
        {QStringLiteral("抖音页面访问超时"), QStringLiteral("timeout")},
        {QStringLiteral("抖音访问受限，请稍后重试"), QStringLiteral("rate_limited")},
        {QStringLiteral("抖音页面访问失败（HTTP 404）"), QStringLiteral("page_http_error")},
        {QStringLiteral("页面访问失败"), QStringLiteral("page_http_error")},
        {QStringLiteral("抖音页面暂时无法访问"), QStringLiteral("page_unreachable")},
        {QStringLiteral("the page is empty"), QStringLiteral("empty_page")},
        {QStringLiteral("内容为空"), QStringLiteral("empty_page")},
        {QString(), QStringLiteral("other")},
        {QStringLiteral("视频 ID 超时 HTTP"), QStringLiteral("video_id_not_found")},
    };
    for (const auto &[text, code] : rows)
        EXPECT_EQ(classifyShortVideoFailure(text), code) << text.toStdString();
    EXPECT_TRUE(isGraphicPostError(QStringLiteral("这是图文笔记，暂仅支持视频")));
    EXPECT_TRUE(isGraphicPostError(QStringLiteral("仅支持视频")));
    EXPECT_FALSE(isGraphicPostError(QStringLiteral("视频解析超时，请重试")));
}

} // namespace
} // namespace velmo
