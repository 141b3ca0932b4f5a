#include "core/api_client/http_types.h"
#include "core/services/youtube_client_errors.h"
#include "core/services/youtube_download_trace.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_monitor.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

struct RecordedAttempt
{
    QList<std::pair<json::Object, json::Array>> snapshots;
    QList<std::pair<QString, std::optional<QString>>> finishes;
};

class RecordingAttempt final : public YoutubeDownloadAttempt
{
public:
    explicit RecordingAttempt(std::shared_ptr<RecordedAttempt> record)
        : m_record(std::move(record))
    {}
    void downloadSnapshot(const json::Object &summary, const json::Array &steps) override
    {
        m_record->snapshots.append({summary, steps});
    }
    void finish(const QString &status, const std::optional<QString> &errorCode) override
    {
        m_record->finishes.append({status, errorCode});
    }

private:
    std::shared_ptr<RecordedAttempt> m_record;
};

class RecordingDiagnostics final : public YoutubeDownloadDiagnostics
{
public:
    std::unique_ptr<YoutubeDownloadAttempt> beginYoutubeDownload(const QString &flow,
                                                                 const QString &operationId,
                                                                 const QString &videoId) override
    {
        began.append({flow, operationId, videoId});
        return std::make_unique<RecordingAttempt>(attempt);
    }
    QString sanitize(const QString &text) const override { return text; }

    QList<QStringList> began;
    std::shared_ptr<RecordedAttempt> attempt = std::make_shared<RecordedAttempt>();
};

class TraceTest : public ::testing::Test
{
protected:
    std::unique_ptr<YoutubeDownloadTrace> makeTrace(QString video = QStringLiteral("dQw4w9WgXcQ"))
    {
        return std::make_unique<YoutubeDownloadTrace>(
            YoutubeDownloadTrace::Environment{&clock, &diagnostics, &connectivity}, token,
            QStringLiteral("import_audio"), QStringList{QStringLiteral("en")}, video);
    }

    template<typename T>
    T step(YoutubeDownloadTrace &trace, const char *stage, std::function<T()> body,
           YoutubeDownloadTrace::StageOptions options = {},
           std::function<bool(const T &)> isEmpty = {})
    {
        return awaitTask(trace.run<T>(
            QLatin1String(stage),
            [this, body]() -> QCoro::Task<T> {
                clock.advance(10ms);
                co_return body();
            },
            options, isEmpty));
    }

    json::Object result() const { return diagnostics.attempt->snapshots.last().first; }

    testing::FakeClock clock;
    testing::FakeConnectivityMonitor connectivity;
    RecordingDiagnostics diagnostics;
    CancelToken token;
};

TEST_F(TraceTest, FailedDownloadAfterManifest)
{
    auto trace = makeTrace(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
    EXPECT_EQ(trace->baseProperties().at("video_id"), "dQw4w9WgXcQ");
    EXPECT_EQ(trace->baseProperties().at("network_type"), "wifi");
    step<int>(*trace, "manifest", [] { return 1; }, {QStringLiteral("androidVr"), {}, {}});
    trace->selectClient(QStringLiteral("androidVr"));
    TransportError forbidden;
    forbidden.kind = TransportErrorKind::badResponse;
    forbidden.statusCode = 403;
    const auto failure = std::make_exception_ptr(HttpException(forbidden));
    EXPECT_THROW(step<int>(*trace, "download",
                           [failure]() -> int { std::rethrow_exception(failure); },
                           {std::nullopt, QStringLiteral("audio"), 140}),
                 HttpException);
    trace->finish(QStringLiteral("failed"), std::nullopt, failure);

    const json::Object record = result();
    EXPECT_EQ(record.at("outcome"), "failed");
    EXPECT_EQ(record.at("error_kind"), "http_403");
    EXPECT_EQ(record.at("failed_stage"), "download");
    EXPECT_EQ(record.at("request_kind"), "media_stream");
    EXPECT_EQ(record.at("http_status"), 403);
    EXPECT_EQ(record.at("failure_client"), "androidVr");
    EXPECT_EQ(record.at("failure_stream_tag"), 140);
    EXPECT_EQ(record.at("manifest_ms"), 10);
    EXPECT_EQ(record.at("download_ms"), 10);
    EXPECT_EQ(record.at("clients_tried"), 1);
    EXPECT_EQ(diagnostics.attempt->finishes.last(),
              (std::pair<QString, std::optional<QString>>{QStringLiteral("failed"),
                                                          QStringLiteral("http_403")}));
    const json::Array &steps = diagnostics.attempt->snapshots.last().second;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps.at(1).as_object().at("outcome"), "failed");
}

TEST_F(TraceTest, CancelAndSecondFinishAndEmptyStage)
{
    auto trace = makeTrace(QStringLiteral("not a video"));
    EXPECT_EQ(trace->baseProperties().at("video_id"), "invalid");
    step<QList<int>>(
        *trace, "manifest", [] { return QList<int>(); }, {QStringLiteral("ios"), {}, {}},
        [](const QList<int> &streams) { return streams.isEmpty(); });
    const json::Object &empty = trace->stageRecords().at(0).as_object();
    EXPECT_EQ(empty.at("outcome"), "empty");
    EXPECT_FALSE(empty.contains("error_kind"));

    token.cancel();
    trace->finish(QStringLiteral("success"), 100);
    EXPECT_EQ(result().at("outcome"), "cancelled");
    EXPECT_EQ(result().at("error_kind"), "cancelled");
    EXPECT_EQ(diagnostics.attempt->finishes.size(), 1);
    EXPECT_EQ(diagnostics.attempt->finishes.last().first, QStringLiteral("cancelled"));
    trace->finish(QStringLiteral("failed"));
    EXPECT_EQ(diagnostics.attempt->finishes.size(), 1);
}

TEST_F(TraceTest, HoldsSixtyFourStagesAndCountsClientsOnce)
{
    auto trace = makeTrace();
    for (int i = 0; i < 65; ++i) {
        step<int>(*trace, "download", [] { return 1; },
                  {i % 2 ? QStringLiteral("ios") : QStringLiteral("androidVr"), {}, {}});
    }
    trace->finish(QStringLiteral("success"), 5);
    EXPECT_EQ(trace->stageRecords().size(), 64u);
    EXPECT_EQ(diagnostics.attempt->snapshots.last().second.size(), 64u);
    EXPECT_EQ(result().at("clients_tried"), 2);
    EXPECT_EQ(result().at("download_attempts"), 65);
    EXPECT_EQ(result().at("used_client_fallback"), true);
    EXPECT_FALSE(result().contains("error_kind"));
}

TEST(YoutubeDownloadTraceTest, ClassifiesErrorsAndNetworks)
{
    const auto kind = [](auto error) {
        return YoutubeDownloadTrace::errorKind(std::make_exception_ptr(std::move(error)));
    };
    EXPECT_EQ(kind(YoutubeRequestLimitException(200, {}, true)), QStringLiteral("bot_check"));
    EXPECT_EQ(kind(YoutubeRequestLimitException(429, {}, false)), QStringLiteral("rate_limited"));
    EXPECT_EQ(kind(std::runtime_error("stream answered HTTP 403")), QStringLiteral("http_403"));
    EXPECT_EQ(kind(std::runtime_error("connection timed out")), QStringLiteral("timeout"));
    EXPECT_EQ(kind(std::runtime_error("boom")), QStringLiteral("other"));

    using K = ConnectionKind;
    EXPECT_EQ(YoutubeDownloadTrace::networkType({}), QStringLiteral("none"));
    EXPECT_EQ(YoutubeDownloadTrace::networkType({K::mobile, K::wifi}), QStringLiteral("wifi"));
    EXPECT_EQ(YoutubeDownloadTrace::networkType({K::vpn}), QStringLiteral("other"));
    EXPECT_EQ(YoutubeDownloadTrace::networkType({K::ethernet, K::mobile}),
              QStringLiteral("ethernet"));

    YoutubeDownloadPolicy first;
    first.audioClients = {QStringLiteral("ios")};
    first.offlineVideoClients = {QStringLiteral("tv")};
    first.maxDownloadClients = 2;
    first.blockedStreamTags = {251, 18};
    YoutubeDownloadPolicy second = first;
    second.blockedStreamTags = {18, 251};
    EXPECT_EQ(YoutubeDownloadTrace::policyId(first), YoutubeDownloadTrace::policyId(second));
    // The digest of {"audio_clients":["ios"],"offline_clients":["tv"],"max_download_clients":2,
    // "blocked_tags":[18,251]}.
    EXPECT_EQ(
        YoutubeDownloadTrace::policyId(first),
        QString::fromLatin1(
            QCryptographicHash::hash(
                R"({"audio_clients":["ios"],"offline_clients":["tv"],"max_download_clients":2,"blocked_tags":[18,251]})",
                QCryptographicHash::Sha256)
                .toHex()));
}

} // namespace
} // namespace velmo
