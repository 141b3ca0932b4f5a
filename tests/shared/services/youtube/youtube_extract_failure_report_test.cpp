#include "core/api_client/http_types.h"
#include "core/async/time_limit.h"
#include "core/services/youtube_client_errors.h"
#include "core/services/youtube_extract_failure_report.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(YoutubeExtractFailureReportTest, CountsOutcomesAndCutsTheMessage)
{
    YoutubeExtractFailure failure;
    failure.outcomes = {QStringLiteral("AndroidVR:empty"), QStringLiteral("iOS:empty"),
                        QStringLiteral("budget_exhausted@3/8")};
    failure.lastError =
        std::make_exception_ptr(TimeoutError(QStringLiteral("无法获取 YouTube muxed 视频流"), 12s));
    failure.operation = QStringLiteral("playback_muxed_stream");
    failure.videoId = QStringLiteral("dQw4w9WgXcQ");
    failure.proxySource = QStringLiteral("system");
    const json::Object properties = youtubeExtractFailureProperties(failure, {});
    EXPECT_EQ(properties.at("clients_tried"), 3);
    EXPECT_EQ(properties.at("empty_count"), 2);
    EXPECT_EQ(properties.at("timeout_count"), 0);
    EXPECT_EQ(properties.at("client_outcomes"), "AndroidVR:empty;iOS:empty;budget_exhausted@3/8");
    EXPECT_EQ(properties.at("proxy_source"), "system");
    EXPECT_EQ(properties.at("last_error_type"), "TimeoutError");
    QStringList keys;
    for (const auto &entry : properties)
        keys.append(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
    EXPECT_EQ(keys.first(), QStringLiteral("video_id"));
    EXPECT_EQ(keys.last(), QStringLiteral("last_error_message"));

    failure.outcomes = {QStringLiteral("Android:yt:RequestLimitExceededException")};
    failure.lastError =
        std::make_exception_ptr(YoutubeExplodeException(QString(301, QLatin1Char('x'))));
    const json::Object cut =
        youtubeExtractFailureProperties(failure, [](const QString &text) { return text; });
    EXPECT_EQ(
        cut.at("last_error_message"),
        json::Value(QString(QString(300, QLatin1Char('x')) + QStringLiteral("…")).toStdString()));

    failure.lastError = std::make_exception_ptr(YoutubeRequestLimitException(429, {}, false));
    const json::Object limited = youtubeExtractFailureProperties(failure, {});
    EXPECT_EQ(limited.at("last_error_type"), "RequestLimitExceededException");
    EXPECT_EQ(limited.at("http_status"), 429);
    EXPECT_EQ(limited.at("block_reason"), "rate_limited");
}

TEST(YoutubeExtractFailureReportTest, NamesGenericErrors)
{
    TransportError refused;
    refused.kind = TransportErrorKind::connectionError;
    refused.message = QStringLiteral("Connection refused");
    TransportError slow = refused;
    slow.causeText = QStringLiteral("Socket operation timed out");
    TransportError bad;
    bad.kind = TransportErrorKind::badResponse;
    bad.statusCode = 500;
    EXPECT_EQ(youtubeClassifyGenericError(std::make_exception_ptr(HttpException(refused))),
              QStringLiteral("socket:na"));
    EXPECT_EQ(youtubeClassifyGenericError(std::make_exception_ptr(HttpException(slow))),
              QStringLiteral("timeout"));
    EXPECT_EQ(youtubeClassifyGenericError(std::make_exception_ptr(HttpException(bad))),
              QStringLiteral("http"));
    EXPECT_EQ(
        youtubeClassifyGenericError(std::make_exception_ptr(TimeoutError(QStringLiteral("x"), 1s))),
        QStringLiteral("timeout"));
    EXPECT_EQ(youtubeClassifyGenericError(std::make_exception_ptr(std::runtime_error("x"))),
              QStringLiteral("other:Exception"));
    EXPECT_EQ(youtubeFailureType(nullptr), QStringLiteral("none"));
}

} // namespace
} // namespace velmo
