// The HLS conversion over segments cut by the real ffmpeg program, served by the loopback server:
// the playlist readers, the batches and retries of the downloads on the fake clock, the encoding
// run's arguments (through a wrapper that can stand in for the loudness meter), the Opus result
// and the temporary folders.

#include "core/api_client/api_client.h"
#include "core/scope/root_binding.h"
#include "core/services/ffmpeg_backend_subprocess.h"
#include "core/services/m3u8_stream_converter.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/recording_crash_reporter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::ServerResponse;

QString errorText(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("<no error>");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    }
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Twelve one-second segments of a stereo tone, cut once per run by the real ffmpeg; and the
// backend over a wrapper that records every call and, while a "loudness" file exists, answers
// the loudness meter with that reading instead of measuring.
class HlsFixture
{
public:
    static HlsFixture &get()
    {
        static HlsFixture fixture;
        return fixture;
    }

    QString home() const { return m_home.path(); }
    QByteArray segment(int index) const { return m_segments.value(index); }
    QStringList calls() const
    {
        return QString::fromUtf8(readAll(m_home.filePath(QStringLiteral("calls"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void setLoudness(const QByteArray &lufs)
    {
        if (lufs.isEmpty())
            QFile::remove(m_home.filePath(QStringLiteral("loudness")));
        else
            writeAll(m_home.filePath(QStringLiteral("loudness")), lufs);
    }
    void clearCalls() { QFile::remove(m_home.filePath(QStringLiteral("calls"))); }
    bool ready() const { return m_segments.size() == 12; }

private:
    HlsFixture()
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        const QString cut = m_home.filePath(QStringLiteral("cut"));
        QDir().mkpath(cut);
        QProcess process;
        process.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                               QStringLiteral("error"), QStringLiteral("-f"),
                               QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=frequency=440:duration=12:sample_rate=44100"),
                               QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                               QStringLiteral("aac"), QStringLiteral("-f"),
                               QStringLiteral("segment"), QStringLiteral("-segment_time"),
                               QStringLiteral("1"), cut + QStringLiteral("/seg%d.ts")});
        process.waitForFinished(60000);
        for (int i = 0; i < 12; ++i) {
            const QByteArray bytes = readAll(cut + QStringLiteral("/seg%1.ts").arg(i));
            if (!bytes.isEmpty())
                m_segments.append(bytes);
        }
        const QString script = m_home.filePath(QStringLiteral("ffmpeg"));
        writeAll(script, "#!/bin/sh\n"
                         "home=$(dirname \"$0\")\n"
                         "printf '%s\\n' \"$*\" >> \"$home/calls\"\n"
                         "case \"$*\" in *ebur128*)\n"
                         "  if [ -f \"$home/loudness\" ]; then\n"
                         "    echo \"[Parsed_ebur128_0] Summary:\" >&2\n"
                         "    echo \"    I: $(cat \"$home/loudness\") LUFS\" >&2\n"
                         "    exit 0\n"
                         "  fi;;\n"
                         "esac\n"
                         "exec '" +
                             ffmpeg.toUtf8() + "' \"$@\"\n");
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        qputenv("BRISKO_FFMPEG_PATH", script.toUtf8());
        m_backend = std::make_unique<SubprocessFfmpegBackend>(
            m_reporter, m_clock, SubprocessFfmpegBackend::productionLocator());
        testing::awaitTask(m_backend->initialize());
        m_binding = std::make_unique<RootBinding<FfmpegBackend>>(*m_backend);
    }

    QTemporaryDir m_home;
    QList<QByteArray> m_segments;
    testing::RecordingCrashReporter m_reporter;
    FakeClock m_clock;
    std::unique_ptr<SubprocessFfmpegBackend> m_backend;
    std::unique_ptr<RootBinding<FfmpegBackend>> m_binding;
};

ApiClientSettings apiSettings(const LoopbackHttpServer &server, Clock &clock)
{
    ApiClientSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.clock = &clock;
    return settings;
}

class M3U8StreamConverterTest : public ::testing::Test
{
protected:
    M3U8StreamConverterTest()
        : api(apiSettings(server, clock))
        , apiBinding(api)
    {
        server.on("GET", "/config/transcription-audio", {ServerResponse::envelope(json::Object{})});
        HlsFixture::get().clearCalls();
        HlsFixture::get().setLoudness({});
        temp = folder.path();
    }

    void SetUp() override { ASSERT_TRUE(HlsFixture::get().ready()); }

    // Segment i at /hls/seg<i>.ts, answered by `answer` (the segment's bytes by default).
    void serveSegments(int count, std::function<QList<ServerResponse>(int, QByteArray)> answer = {})
    {
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = HlsFixture::get().segment(i);
            server.on("GET", "/hls/seg" + QByteArray::number(i) + ".ts",
                      answer
                          ? answer(i, bytes)
                          : QList<ServerResponse>{ServerResponse::text(200, bytes, "video/mp2t")});
        }
    }

    QString playlist(int count, const QString &lineEnd = QStringLiteral("\n"), bool absolute = true,
                     const QString &duration = QStringLiteral("1.000"))
    {
        QString text = QStringLiteral("#EXTM3U") + lineEnd +
                       QStringLiteral("#EXT-X-TARGETDURATION:1") + lineEnd;
        for (int i = 0; i < count; ++i) {
            text += QStringLiteral("#EXTINF:") + duration + QStringLiteral(",") + lineEnd;
            text += (absolute ? server.baseUrl().toString() + QStringLiteral("/hls/") : QString()) +
                    QStringLiteral("seg%1.ts").arg(i) + lineEnd;
        }
        return text + QStringLiteral("#EXT-X-ENDLIST") + lineEnd;
    }

    M3U8ConverterOptions options()
    {
        M3U8ConverterOptions result;
        result.clientBase.clock = &clock;
        result.tempDirectory = temp;
        return result;
    }

    // Runs a conversion, moving the fake clock over the waits between attempts.
    QString convert(const QString &list, std::exception_ptr *error = nullptr)
    {
        auto settled = std::make_shared<testing::detail::Settled<QString>>();
        testing::detail::settleInto<QString>(
            M3U8StreamConverter::convertM3U8ToOpus(
                list,
                [this](int finished, int total, double fraction) {
                    progress.append({finished, total, fraction});
                },
                [this](const M3U8ConversionTimings &value) { timings = value; }, options()),
            settled);
        const QDeadlineTimer deadline(60000);
        while (!settled->done && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (const auto next = clock.nextTimerDueIn(); next && *next <= 4s) {
                waited += *next;
                clock.advance(*next);
            }
        }
        EXPECT_TRUE(settled->done);
        if (error)
            *error = settled->error;
        else if (settled->error)
            std::rethrow_exception(settled->error);
        return settled->value.value_or(QString());
    }

    QStringList leftovers() const
    {
        return QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    struct Report
    {
        int finished;
        int total;
        double fraction;
    };

    FakeClock clock;
    LoopbackHttpServer server;
    ApiClient api;
    RootBinding<ApiClient> apiBinding;
    QTemporaryDir folder;
    QString temp;
    QList<Report> progress;
    std::optional<M3U8ConversionTimings> timings;
    std::chrono::milliseconds waited{0};
};

TEST(M3U8PlaylistTest, ReadsSegmentsWithTheirDurations)
{
    const QList<M3U8Segment> segments = M3U8StreamConverter::parseM3U8(
        QStringLiteral("#EXTM3U\r\n#EXTINF:9.96,\r\nseg0.ts\r\n#EXT-X-KEY:METHOD=NONE\r\n"
                       "orphan.ts\r\n#EXTINF:1,\n#EXTINF:abc,title\n\n sub/seg1.ts \n"
                       "#EXTINF:2\nhttps://other.example/x.ts\n"),
        QStringLiteral("https://cdn.example/a/b/"));
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0].url, QStringLiteral("https://cdn.example/a/b/seg0.ts"));
    EXPECT_DOUBLE_EQ(segments[0].duration, 9.96);
    EXPECT_EQ(segments[1].url, QStringLiteral("https://cdn.example/a/b/sub/seg1.ts"));
    EXPECT_DOUBLE_EQ(segments[1].duration, 0);
    EXPECT_EQ(segments[2].url, QStringLiteral("https://other.example/x.ts"));
    EXPECT_DOUBLE_EQ(segments[2].duration, 2);

    // A master playlist has no segments; without an absolute line there is no base.
    EXPECT_TRUE(M3U8StreamConverter::parseM3U8Content(
                    QStringLiteral("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow/index.m3u8\n"))
                    .isEmpty());
    const QList<M3U8Segment> relative = M3U8StreamConverter::parseM3U8Content(
        QStringLiteral("#EXTINF:1,\na.ts\n#EXTINF:1,\nhttps://h.example:8443/p/q/b.ts?x=1\n"));
    ASSERT_EQ(relative.size(), 2);
    EXPECT_EQ(relative[0].url, QStringLiteral("https://h.example:8443/p/q/a.ts"));
    EXPECT_EQ(M3U8StreamConverter::parseM3U8Content(QStringLiteral("#EXTINF:1,\na.ts\n"))[0].url,
              QStringLiteral("a.ts"));

    EXPECT_EQ(M3U8StreamConverter::concatLine(QStringLiteral("/tmp/it's/segment_0.ts")),
              QStringLiteral("file '/tmp/it'\\''s/segment_0.ts'"));
}

TEST_F(M3U8StreamConverterTest, ConvertsTwelveSegmentsInBatchesOfFiveToMonoOpus)
{
    serveSegments(12, [](int, QByteArray bytes) {
        return QList<ServerResponse>{
            ServerResponse::held(ServerResponse::text(200, bytes, "video/mp2t"))};
    });
    auto settled = std::make_shared<testing::detail::Settled<QString>>();
    testing::detail::settleInto<QString>(
        M3U8StreamConverter::convertM3U8ToOpus(
            playlist(12),
            [this](int finished, int total, double fraction) {
                progress.append({finished, total, fraction});
            },
            [this](const M3U8ConversionTimings &value) { timings = value; }, options()),
        settled);
    for (const int batchEnd : {5, 10, 12}) {
        ASSERT_TRUE(server.waitForRequests(batchEnd, 10000));
        // Nothing of the next batch while this one is open.
        QDeadlineTimer settle(200);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(server.requests().size(), batchEnd);
        EXPECT_LE(server.heldCount(), 5);
        server.releaseHeld();
    }
    ASSERT_TRUE(testing::detail::waitForSettled(*settled, 60000));
    if (settled->error)
        std::rethrow_exception(settled->error);
    const QString output = *settled->value;

    // Batches 0-4, 5-9 and 10-11, in any order within a batch.
    for (int i = 0; i < 12; ++i) {
        const int index = server.requests()[i].path().mid(8).chopped(3).toInt();
        EXPECT_EQ(index / 5, i / 5) << i;
    }
    EXPECT_TRUE(output.startsWith(temp + QStringLiteral("/m3u8_output_")));
    EXPECT_TRUE(output.endsWith(QStringLiteral("/output.opus")));
    // Only the output folder remains.
    ASSERT_EQ(leftovers().size(), 1);
    EXPECT_TRUE(leftovers().first().startsWith(QStringLiteral("m3u8_output_")));

    QProcess probe;
    probe.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name,sample_rate,channels"), QStringLiteral("-of"),
                 QStringLiteral("default=nw=1"), output});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString streams = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(streams.contains(QStringLiteral("codec_name=opus"))) << streams.toStdString();
    EXPECT_TRUE(streams.contains(QStringLiteral("channels=1")));
    // Opus always decodes at 48 kHz; the rate it was encoded from stands in its OpusHead.
    const QByteArray bytes = readAll(output);
    const qsizetype head = bytes.indexOf("OpusHead");
    ASSERT_GE(head, 0);
    const auto *rate = reinterpret_cast<const uchar *>(bytes.constData() + head + 12);
    EXPECT_EQ(rate[0] | rate[1] << 8 | rate[2] << 16 | rate[3] << 24, 16000);
    EXPECT_EQ(uchar(bytes[head + 9]), 1);

    // Downloads fill the first half step by step; encoding the second.
    ASSERT_GE(progress.size(), 12);
    EXPECT_EQ(progress[0].finished, 1);
    EXPECT_DOUBLE_EQ(progress[11].fraction, 0.5);
    EXPECT_EQ(progress[11].total, 12);
    EXPECT_GT(progress.last().fraction, 0.5);
    EXPECT_LE(progress.last().fraction, 1.0);
    EXPECT_TRUE(timings);
}

TEST_F(M3U8StreamConverterTest, EncodesWithTheMeasuredGainAndTheServerSettings)
{
    serveSegments(2);
    const QString prefix =
        QStringLiteral("-hide_banner -nostdin -y -nostats -loglevel info -progress pipe:1 ");
    for (const auto &[loudness, filter] :
         {std::pair{QByteArray("-17.2"),
                    QStringLiteral("aformat=channel_layouts=mono,volume=3.20dB,alimiter=limit="
                                   "0.8414:level=false:latency=true")},
          std::pair{QByteArray("-14.0"), QStringLiteral("aformat=channel_layouts=mono")}}) {
        HlsFixture::get().clearCalls();
        HlsFixture::get().setLoudness(loudness);
        const QString output = convert(playlist(2));
        const QStringList calls = HlsFixture::get().calls();
        ASSERT_EQ(calls.size(), 2);
        const QString list =
            calls.first().section(QStringLiteral(" -i "), 1).section(QLatin1Char(' '), 0, 0);
        EXPECT_TRUE(list.endsWith(QStringLiteral("/concat_list.txt")));
        EXPECT_EQ(calls.last(), prefix + QStringLiteral("-f concat -safe 0 -i ") + list +
                                    QStringLiteral(" -af ") + filter +
                                    QStringLiteral(" -ac 1 -ar 16000 -acodec libopus -b:a 32k ") +
                                    output);
    }
}

TEST_F(M3U8StreamConverterTest, RetriesDroppedConnectionsAfterTwoAndFourSeconds)
{
    serveSegments(3);
    // The times (on the fake clock) at which attempts reached segment 1; the network layer may
    // send a request twice over a dropped connection, so attempts are told apart by their time.
    QList<std::chrono::nanoseconds> attempts;
    int dropsLeft = 2;
    server.on("GET", "/hls/seg1.ts", [&](const testing::RecordedRequest &) {
        if (attempts.isEmpty() || attempts.last() != clock.monotonic()) {
            attempts.append(clock.monotonic());
            if (attempts.size() > 2)
                dropsLeft = 0;
        }
        if (dropsLeft > 0)
            return ServerResponse::dropped();
        return ServerResponse::text(200, HlsFixture::get().segment(1), "video/mp2t");
    });
    HlsFixture::get().setLoudness("-14.0");
    convert(playlist(3));
    ASSERT_EQ(attempts.size(), 3);
    EXPECT_EQ(attempts[1] - attempts[0], 2s);
    EXPECT_EQ(attempts[2] - attempts[1], 4s);

    // A 404 fails at once: no wait, no second request, and no folder is left.
    server.on("GET", "/hls/seg1.ts", {ServerResponse::text(404, "missing")});
    const qsizetype before = server.requestsTo("/hls/seg1.ts").size();
    waited = 0ms;
    std::exception_ptr error;
    convert(playlist(3), &error);
    EXPECT_TRUE(errorText(error).startsWith(QStringLiteral("badResponse: HTTP 404")));
    EXPECT_EQ(server.requestsTo("/hls/seg1.ts").size(), before + 1);
    EXPECT_EQ(waited, 0ms);
    EXPECT_EQ(leftovers().size(), 1) << leftovers().join(QLatin1Char(',')).toStdString();

    // Three dropped connections in a row fail the conversion.
    attempts.clear();
    dropsLeft = 3;
    server.on("GET", "/hls/seg1.ts", [&](const testing::RecordedRequest &) {
        if (attempts.isEmpty() || attempts.last() != clock.monotonic())
            attempts.append(clock.monotonic());
        return ServerResponse::dropped();
    });
    convert(playlist(3), &error);
    EXPECT_TRUE(errorText(error).contains(QStringLiteral("Connection closed")));
    EXPECT_EQ(attempts.size(), 3);
    EXPECT_EQ(leftovers().size(), 1);
}

TEST_F(M3U8StreamConverterTest, ReadsAPlaylistAddressWithRelativeLinesAndUnreadableDurations)
{
    serveSegments(2);
    server.on("GET", "/hls/index.m3u8",
              {ServerResponse::text(
                  200, playlist(2, QStringLiteral("\r\n"), false, QStringLiteral("abc")).toUtf8(),
                  "application/vnd.apple.mpegurl")});
    HlsFixture::get().setLoudness("-14.0");
    const QString output = convert(server.baseUrl().toString() + QStringLiteral("/hls/index.m3u8"));
    EXPECT_TRUE(QFile::exists(output));
    // Durations of 0: the downloads report, the encoding does not.
    ASSERT_EQ(progress.size(), 2);
    EXPECT_DOUBLE_EQ(progress.last().fraction, 0.5);
}

TEST_F(M3U8StreamConverterTest, FailsWithoutSegmentsOrWithAnAddressThatIsNotOnTheWeb)
{
    std::exception_ptr error;
    convert(QStringLiteral("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n"), &error);
    EXPECT_EQ(errorText(error), QStringLiteral("Exception: m3u8 文件中没有找到分片"));
    EXPECT_TRUE(leftovers().isEmpty());

    // A local file named by a playlist from outside is never read, and not retried either.
    QTemporaryDir secret;
    const QString file = secret.filePath(QStringLiteral("network-secret.ts"));
    writeAll(file, HlsFixture::get().segment(0));
    convert(QStringLiteral("#EXTINF:1,\n") + QUrl::fromLocalFile(file).toString() +
                QStringLiteral("\n"),
            &error);
    EXPECT_TRUE(errorText(error).contains(QStringLiteral("不支持的分片地址")));
    EXPECT_EQ(waited, 0ms);
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(HlsFixture::get().calls().isEmpty());
}

TEST_F(M3U8StreamConverterTest, QuotesInTheTemporaryPathAreEscapedInTheJoinList)
{
    temp = folder.filePath(QStringLiteral("it's here"));
    ASSERT_TRUE(QDir().mkpath(temp));
    serveSegments(2);
    HlsFixture::get().setLoudness("-14.0");
    const QString output = convert(playlist(2));
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_TRUE(output.startsWith(temp));
}

} // namespace
} // namespace velmo
