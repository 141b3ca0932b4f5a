// The adaptive offline download's second half with the real ffmpeg program: an H.264 video-only
// and an AAC audio-only MP4 made by ffmpeg, transferred from the loopback server into the part
// files, then merged into one MP4 with both streams; a merge that fails leaves no part file.

#include "core/scope/root_binding.h"
#include "core/services/ffmpeg_backend_subprocess.h"
#include "core/services/youtube_offline_download.h"
#include "core/services/youtube_stream_transfer.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/recording_crash_reporter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace Qt::StringLiterals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::ServerResponse;

bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class YoutubeOfflineMergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
        ffprobe = QStandardPaths::findExecutable(u"ffprobe"_s);
        if (ffmpeg.isEmpty() || ffprobe.isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
        backend = std::make_unique<SubprocessFfmpegBackend>(reporter, clock, [this] {
            platform::FfmpegProgram program;
            program.path = ffmpeg;
            return program;
        });
        awaitTask(backend->initialize());
        binding = std::make_unique<RootBinding<FfmpegBackend>>(*backend);
    }

    QString ffmpeg;
    QString ffprobe;
    FakeClock clock;
    testing::RecordingCrashReporter reporter;
    std::unique_ptr<SubprocessFfmpegBackend> backend;
    std::unique_ptr<RootBinding<FfmpegBackend>> binding;
    QTemporaryDir dir;
};

TEST_F(YoutubeOfflineMergeTest, TransfersBothPartsAndMergesThemIntoOneMp4)
{
    const QString videoSource = dir.filePath(u"source.video.mp4"_s);
    const QString audioSource = dir.filePath(u"source.audio.mp4"_s);
    ASSERT_TRUE(runTool(ffmpeg, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s,
                                 u"lavfi"_s, u"-i"_s, u"testsrc2=duration=1:size=320x240:rate=25"_s,
                                 u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-an"_s,
                                 videoSource}));
    ASSERT_TRUE(runTool(ffmpeg, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s,
                                 u"lavfi"_s, u"-i"_s, u"sine=duration=1"_s, u"-c:a"_s, u"aac"_s,
                                 u"-vn"_s, audioSource}));
    const QByteArray video = readAll(videoSource);
    const QByteArray audio = readAll(audioSource);
    LoopbackHttpServer media;
    media.on("GET", "/video", {ServerResponse::text(200, video, "video/mp4")});
    media.on("GET", "/audio", {ServerResponse::text(200, audio, "audio/mp4")});

    WebHttpClientSettings settings;
    settings.clock = &clock;
    YoutubeSelectedStreamHttpClient client(std::make_unique<WebHttpClient>(settings), clock);
    YoutubeStreamInfo videoStream;
    videoStream.kind = YoutubeStreamInfo::Kind::videoOnly;
    videoStream.url = QUrl(media.baseUrl().toString() + u"/video"_s);
    videoStream.sizeBytes = video.size();
    YoutubeStreamInfo audioStream = videoStream;
    audioStream.kind = YoutubeStreamInfo::Kind::audioOnly;
    audioStream.url = QUrl(media.baseUrl().toString() + u"/audio"_s);
    audioStream.sizeBytes = audio.size();
    const qint64 total = video.size() + audio.size();
    const QString target = dir.filePath(u"offline/clip.mp4"_s);
    const QString videoPart = youtubeOfflineVideoPartPath(target);
    const QString audioPart = youtubeOfflineAudioPartPath(target);
    QList<qint64> progress;
    const auto onProgress = [&progress](qint64 bytes, qint64) { progress.append(bytes); };

    const qint64 videoBytes = awaitTask(downloadYoutubeStreamToFile(
        0, CancelToken(), videoPart, client, onProgress, videoStream, total));
    awaitTask(downloadYoutubeStreamToFile(videoBytes, CancelToken(), audioPart, client, onProgress,
                                          audioStream, total));
    EXPECT_EQ(progress.last(), total);
    const YoutubeOfflineMergeOutcome outcome =
        awaitTask(mergeYoutubeOfflineParts(videoPart, audioPart, target, {}), 120'000);

    ASSERT_EQ(outcome.status, YoutubeOfflineMergeOutcome::Status::merged)
        << outcome.failureDetail.toStdString();
    EXPECT_EQ(outcome.bytes, QFileInfo(target).size());
    EXPECT_FALSE(QFileInfo::exists(videoPart));
    EXPECT_FALSE(QFileInfo::exists(audioPart));
    QByteArray streams;
    ASSERT_TRUE(runTool(ffprobe,
                        {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_type"_s, u"-of"_s,
                         u"csv=p=0"_s, target},
                        &streams));
    EXPECT_EQ(streams.trimmed().split('\n'), (QList<QByteArray>{"video", "audio"}));
}

TEST_F(YoutubeOfflineMergeTest, AFailedOrCancelledMergeLeavesNoPartFile)
{
    const QString target = dir.filePath(u"bad.mp4"_s);
    const QString videoPart = youtubeOfflineVideoPartPath(target);
    const QString audioPart = youtubeOfflineAudioPartPath(target);
    for (const QString &part : {videoPart, audioPart}) {
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not media");
    }

    const YoutubeOfflineMergeOutcome failed =
        awaitTask(mergeYoutubeOfflineParts(videoPart, audioPart, target, {}), 120'000);
    EXPECT_EQ(failed.status, YoutubeOfflineMergeOutcome::Status::failed);
    EXPECT_TRUE(failed.failureDetail.startsWith(u"exit="_s)) << failed.failureDetail.toStdString();
    EXPECT_TRUE(
        youtubeOfflineMergeFailureMessage(failed.failureDetail).endsWith(failed.failureDetail));
    EXPECT_FALSE(QFileInfo::exists(videoPart));
    EXPECT_FALSE(QFileInfo::exists(audioPart));

    const YoutubeOfflineMergeOutcome cancelled = awaitTask(
        mergeYoutubeOfflineParts(videoPart, audioPart, target, [] { return true; }), 120'000);
    EXPECT_EQ(cancelled.status, YoutubeOfflineMergeOutcome::Status::cancelled);
}

} // namespace
} // namespace velmo
