// The transcript diagnostics against the loopback server: attempts and their changes, the stored
// snapshots and their limits, delivery and the object-storage error record.

#include "core/api_client/api_test_support.h"
#include "core/services/oss_error_diagnostics.h"
#include "core/services/transcript_diagnostics_service.h"
#include "shared/storage/preferences_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace velmo {
namespace {

using testing::ServerResponse;

ServerResponse accepted()
{
    return ServerResponse::envelope(json::Object{});
}

ServerResponse rejected()
{
    return ServerResponse::json(200, json::Object{{"success", false}, {"message", "nope"}});
}

QString textOf(const json::Object &object, std::string_view key)
{
    const auto found = object.find(key);
    return found != object.end() && found->value().is_string()
               ? json::toQString(found->value().get_string())
               : QString();
}

class TranscriptDiagnosticsTest : public testing::ApiClientFixture
{
protected:
    void SetUp() override
    {
        ApiClientFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        preferences = PreferencesStore::open(m_dir.filePath(u"preferences.json"_s));
    }

    void makeDiagnostics()
    {
        PersistedTranscriptDiagnostics::Environment environment;
        environment.client = client.get();
        environment.preferences = preferences.get();
        environment.serverClock = &serverClockInstance;
        environment.clock = &clock;
        environment.appVersion = u"2.3.4"_s;
        diagnostics = std::make_unique<PersistedTranscriptDiagnostics>(environment);
    }

    void settle()
    {
        ASSERT_TRUE(testing::waitUntil([this] { return diagnostics->isIdle(); }, 10000));
    }

    void store(const json::Array &snapshots)
    {
        preferences->setString(u"transcript_diagnostics_v1"_s,
                               QString::fromUtf8(json::toText(snapshots)));
    }

    json::Array stored() const
    {
        const std::optional<QString> text = preferences->getString(u"transcript_diagnostics_v1"_s);
        return text ? json::parse(text->toUtf8()).as_array() : json::Array{};
    }

    static json::Object snapshot(const QString &id, const QString &status, const QString &startedAt,
                                 std::optional<QString> kind = std::nullopt)
    {
        json::Object s{{"ownerUserId", "u-1"}};
        if (kind)
            s["kind"] = json::fromQString(*kind);
        s["attemptId"] = json::fromQString(id);
        s["sequence"] = 3;
        s["startedAt"] = json::fromQString(startedAt);
        s["updatedAt"] = json::fromQString(startedAt);
        s["status"] = json::fromQString(status);
        s["phase"] = "upload";
        s["metadata"] = json::Object{};
        s["stages"] = json::Array{};
        return s;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<PersistedTranscriptDiagnostics> diagnostics;
};

TEST_F(TranscriptDiagnosticsTest, NoUserNoAttempt)
{
    makeDiagnostics();
    EXPECT_EQ(diagnostics->begin(diagnostics->metadata(u"audio"_s, u"local"_s, std::nullopt, 10)),
              nullptr);
    settle();
    EXPECT_TRUE(diagnostics->pendingSnapshots().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TranscriptDiagnosticsTest, AnAttemptIsSentUntilItsFinalVersionIsTaken)
{
    server.on("POST", "/transcript/diagnostics", {accepted()});
    server.on("POST", "/transcript/download-diagnostics", {accepted()});
    makeDiagnostics();
    diagnostics->bindUser(u"u-1"_s);
    const json::Object metadata =
        diagnostics->metadata(u"video"_s, u"local"_s, u"bad id!"_s, 90000);
    EXPECT_FALSE(metadata.contains("sourceId"));
    EXPECT_EQ(metadata.at("duration"), json::Value(86400.0));
    auto attempt = diagnostics->begin(metadata, u"a-1"_s);
    ASSERT_NE(attempt, nullptr);
    settle();
    ASSERT_EQ(diagnostics->pendingSnapshots().size(), 1);
    EXPECT_EQ(textOf(diagnostics->pendingSnapshots()[0], "status"), u"active"_s);

    attempt->phase(u"upload"_s);
    attempt->finish(u"succeeded"_s);
    settle();
    EXPECT_TRUE(diagnostics->pendingSnapshots().isEmpty());
    const QList<testing::RecordedRequest> sent = server.requestsTo("/transcript/diagnostics");
    ASSERT_FALSE(sent.isEmpty());
    const json::Object last = sent.last().jsonBody().as_object();
    EXPECT_EQ(textOf(last, "status"), u"succeeded"_s);
    EXPECT_EQ(last.at("stages").as_array().size(), 2u);
    EXPECT_TRUE(stored().empty());

    auto download = diagnostics->beginYoutubeDownload(u"offline_video"_s, u"d-1"_s, u"abc_123"_s);
    download->finish(u"failed"_s, nullptr, u"DOWNLOAD_FAILED"_s);
    settle();
    const QList<testing::RecordedRequest> downloads =
        server.requestsTo("/transcript/download-diagnostics");
    ASSERT_FALSE(downloads.isEmpty());
    const json::Object body = downloads.last().jsonBody().as_object();
    EXPECT_EQ(textOf(body, "kind"), u"youtube_download"_s);
    EXPECT_EQ(textOf(body, "phase"), u"download"_s);
    EXPECT_EQ(textOf(body.at("metadata").as_object(), "sourceId"), u"abc_123"_s);
    EXPECT_EQ(textOf(body.at("metadata").as_object(), "mediaType"), u"video"_s);
}

TEST_F(TranscriptDiagnosticsTest, RestoresTheFirst40AndMarksActiveOnesInterrupted)
{
    server.on("POST", "/transcript/diagnostics", {rejected()});
    json::Array entries;
    const QString recent = DateTime::fromQDateTime(clock.now()).toIso8601String();
    for (int i = 0; i < 50; ++i) {
        entries.push_back(snapshot(u"s-%1"_s.arg(i), i == 0 ? u"active"_s : u"failed"_s, recent,
                                   i % 2 ? std::optional(u"youtube_download"_s) : std::nullopt));
    }
    store(entries);
    makeDiagnostics();
    diagnostics->bindUser(u"u-1"_s);
    settle();
    const QList<json::Object> pending = diagnostics->pendingSnapshots();
    // 40 restored: 20 of each kind, which is also the limit per kind.
    ASSERT_EQ(pending.size(), 40);
    EXPECT_EQ(textOf(pending[0], "status"), u"interrupted"_s);
    EXPECT_EQ(pending[0].at("sequence"), json::Value(4));
    EXPECT_EQ(textOf(pending[39], "attemptId"), u"s-39"_s);
}

TEST_F(TranscriptDiagnosticsTest, KeepsThe20NewestPerKindAndDropsOnesOf30Days)
{
    server.on("POST", "/transcript/diagnostics", {rejected()});
    json::Array entries;
    for (int i = 0; i < 25; ++i) {
        const QString started =
            DateTime::fromQDateTime(clock.now().addSecs(-3600LL * (25 - i))).toIso8601String();
        entries.push_back(snapshot(u"t-%1"_s.arg(i), u"failed"_s, started));
    }
    entries.push_back(snapshot(u"old"_s, u"failed"_s,
                               DateTime::fromQDateTime(clock.now().addDays(-30)).toIso8601String(),
                               u"youtube_download"_s));
    store(entries);
    makeDiagnostics();
    diagnostics->bindUser(u"u-1"_s);
    settle();
    QStringList ids;
    for (const json::Object &entry : diagnostics->pendingSnapshots())
        ids.append(textOf(entry, "attemptId"));
    QStringList expected;
    for (int i = 5; i < 25; ++i)
        expected.append(u"t-%1"_s.arg(i));
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(stored().size(), 20u);
}

TEST_F(TranscriptDiagnosticsTest, AChangeDuringItsRequestIsSentAgain)
{
    server.on("POST", "/transcript/diagnostics", {ServerResponse::held(accepted()), accepted()});
    makeDiagnostics();
    diagnostics->bindUser(u"u-1"_s);
    auto attempt = diagnostics->begin(json::Object{}, u"a-1"_s);
    attempt->finish(u"failed"_s);
    ASSERT_TRUE(server.waitForRequests(1));
    attempt->mediaInfo(json::Object{{"audioCodec", "aac"}}); // no effect: finished
    // A change of a finished snapshot while the first version is on its way: the heartbeat
    // does not count, so count one through file().
    QFile media(m_dir.filePath(u"media.bin"_s));
    ASSERT_TRUE(media.open(QIODevice::WriteOnly));
    media.write(QByteArray(1234, 'x'));
    media.close();
    attempt->file(media.fileName());
    const qint64 changedSequence = diagnostics->pendingSnapshots()[0].at("sequence").as_int64();
    server.releaseHeld();
    settle();
    EXPECT_TRUE(diagnostics->pendingSnapshots().isEmpty());
    const QList<testing::RecordedRequest> sent = server.requestsTo("/transcript/diagnostics");
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.last().jsonBody().as_object().at("sequence").as_int64(), changedSequence);
    EXPECT_EQ(sent.last().jsonBody().as_object().at("metadata").as_object().at("bytes"),
              json::Value(1234));
}

TEST_F(TranscriptDiagnosticsTest, AttemptUpdates)
{
    server.setFallback([](const testing::RecordedRequest &) { return rejected(); });
    makeDiagnostics();
    diagnostics->bindUser(u"u-1"_s);
    auto attempt = diagnostics->begin(json::Object{}, u"a-1"_s);
    const auto current = [&] { return diagnostics->pendingSnapshots()[0]; };

    attempt->progress(1.7);
    EXPECT_EQ(current().at("progress"), json::Value(1.0));
    attempt->progress(-0.2);
    EXPECT_EQ(current().at("progress"), json::Value(0.0));
    attempt->progress(std::nan(""));
    EXPECT_EQ(current().at("progress"), json::Value(0.0));
    const qint64 before = current().at("sequence").as_int64();
    attempt->phase(u"check_existing"_s, u"first\nC:\\path\nsecret=1"_s);
    EXPECT_EQ(current().at("stages").as_array().size(), 1u);
    EXPECT_TRUE(current().contains("progress"));
    EXPECT_EQ(textOf(current(), "errorDetail"), u"first\n[redacted]\n[redacted]"_s);
    EXPECT_EQ(current().at("sequence").as_int64(), before + 1);

    attempt->phase(u"probe"_s);
    EXPECT_FALSE(current().contains("progress"));
    EXPECT_EQ(current().at("stages").as_array().size(), 2u);

    attempt->detail(std::make_exception_ptr(std::runtime_error("later")));
    EXPECT_EQ(textOf(current(), "errorDetail"), u"first\n[redacted]\n[redacted]"_s);
    TransportError transport;
    transport.kind = TransportErrorKind::receiveTimeout;
    transport.method = "PUT";
    transport.url = QUrl(u"https://velmorakinto-app.oss-accelerate.aliyuncs.com/p/transcripts/1/"
                         u"original.mp4?partNumber=1&uploadId=x"_s);
    attempt->detail(std::make_exception_ptr(HttpException(transport)));
    EXPECT_EQ(textOf(current(), "errorDetail"), u"OSS request failed"_s);
    EXPECT_EQ(current().at("oss"), json::Value(json::Object{{"operation", "multipart_part"},
                                                            {"objectKind", "original"},
                                                            {"endpoint", "accelerate"},
                                                            {"dioType", "receiveTimeout"}}));

    const qint64 sequence = current().at("sequence").as_int64();
    attempt->file(m_dir.filePath(u"missing.bin"_s));
    EXPECT_EQ(current().at("sequence").as_int64(), sequence);

    clock.advance(std::chrono::seconds(30));
    EXPECT_EQ(current().at("sequence").as_int64(), sequence + 1);
    attempt->finish(u"failed"_s, std::make_exception_ptr(std::runtime_error("final")));
    EXPECT_EQ(textOf(current(), "errorDetail"), u"final"_s);
    const json::Object finished = current();
    attempt->phase(u"upload"_s, u"x"_s);
    attempt->progress(0.5);
    attempt->mediaInfo(json::Object{{"videoCodec", "h264"}});
    attempt->detail(std::make_exception_ptr(std::runtime_error("after")));
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(current(), finished);
    settle();
}

TEST(TranscriptDiagnosticsSanitize, RedactsLinesAndKeepsTheEnd)
{
    EXPECT_EQ(PersistedTranscriptDiagnostics::sanitize(
                  u"see https://x.example/a\nbad Token here\nplain"_s),
              u"[redacted]\n[redacted]\nplain"_s);
    EXPECT_EQ(PersistedTranscriptDiagnostics::sanitize(u"a\u0000b\nBearer x\nCookie"_s),
              u"ab\n[redacted]\n[redacted]"_s);
    const QString longText = QString(2500, QLatin1Char('x')) + u"END"_s;
    EXPECT_EQ(PersistedTranscriptDiagnostics::sanitize(longText), longText.right(2000));
}

std::exception_ptr httpError(QByteArray method, const QString &url, std::optional<int> status,
                             HttpHeaders headers = {}, QByteArray body = {},
                             TransportErrorKind kind = TransportErrorKind::badResponse)
{
    TransportError transport;
    transport.kind = kind;
    transport.method = std::move(method);
    transport.url = QUrl(url);
    transport.statusCode = status;
    transport.responseHeaders = std::move(headers);
    transport.responseBody = std::move(body);
    return std::make_exception_ptr(HttpException(transport));
}

TEST(OssErrorDiagnostics, Records)
{
    const OssSettings settings;
    const QString accelerate = u"https://velmorakinto-app.oss-accelerate.aliyuncs.com"_s;
    const QString beijing = u"https://velmorakinto-app.oss-cn-beijing.aliyuncs.com"_s;
    const QByteArray signatureBody =
        "<?xml version=\"1.0\"?><Error><Code>SignatureDoesNotMatch</Code>"
        "<RequestId>0123456789ABCDEF01234567</RequestId><Message>key k</Message></Error>";

    const auto part = ossErrorDiagnostics(
        httpError("PUT", accelerate + u"/p/transcripts/1/original.mp4?partNumber=2&uploadId=u"_s,
                  403, {}, signatureBody),
        settings);
    EXPECT_EQ(part, json::Object({{"operation", "multipart_part"},
                                  {"objectKind", "original"},
                                  {"endpoint", "accelerate"},
                                  {"dioType", "badResponse"},
                                  {"statusCode", 403},
                                  {"code", "SignatureDoesNotMatch"},
                                  {"requestId", "0123456789ABCDEF01234567"}}));

    EXPECT_EQ(ossErrorDiagnostics(httpError("GET", u"https://other.example/a/cover.jpg"_s, 500),
                                  settings),
              std::nullopt);
    EXPECT_EQ(ossErrorDiagnostics(std::make_exception_ptr(std::runtime_error("x")), settings),
              std::nullopt);

    // Wrapped twice: the innermost HTTP failure supplies request, answer and kind.
    const auto inner = httpError("POST", beijing + u"/p/transcripts/1/chunks/3.opus?uploads"_s,
                                 std::nullopt, {}, {}, TransportErrorKind::receiveTimeout);
    const auto middle = std::make_exception_ptr(
        OssClientException(OssErrorKind::unknown, u"a"_s, std::nullopt, std::nullopt, inner));
    const auto outer = std::make_exception_ptr(
        OssClientException(OssErrorKind::unknown, u"b"_s, std::nullopt, std::nullopt, middle));
    EXPECT_EQ(ossErrorDiagnostics(outer, settings), json::Object({{"operation", "multipart_init"},
                                                                  {"objectKind", "chunk"},
                                                                  {"endpoint", "beijing"},
                                                                  {"dioType", "receiveTimeout"}}));

    // A body of 40,000 characters is not read; a 23-digit header is ignored for the body's id.
    const QByteArray large = "<Error><Code>AccessDenied</Code></Error>" + QByteArray(40000, ' ');
    const auto unread = ossErrorDiagnostics(
        httpError("DELETE", beijing + u"/p/x/audio.opus?uploadId=1"_s, 0, {}, large), settings);
    EXPECT_EQ(unread, json::Object({{"operation", "multipart_abort"},
                                    {"objectKind", "audio"},
                                    {"endpoint", "beijing"},
                                    {"dioType", "badResponse"}}));
    const auto shortHeader = ossErrorDiagnostics(
        httpError("HEAD", accelerate + u"/p/books/a.epub"_s, 404,
                  {{"x-oss-request-id", "0123456789abcdef0123456"}},
                  "<Error><Code>Odd</Code><RequestId>AAAAAAAAAAAAAAAAAAAAAAAA</RequestId></Error>"),
        settings);
    EXPECT_EQ(shortHeader, json::Object({{"operation", "read"},
                                         {"objectKind", "other"},
                                         {"endpoint", "accelerate"},
                                         {"dioType", "badResponse"},
                                         {"statusCode", 404},
                                         {"requestId", "AAAAAAAAAAAAAAAAAAAAAAAA"}}));
}

} // namespace
} // namespace velmo
