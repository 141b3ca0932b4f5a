// The MP4 upload remux: the decision and its fallbacks with scripted runners, the real ffmpeg
// rewriting a clip whose index is last, and the failure texts and their classification.

#include "core/services/video_upload_remux_service.h"
#include "fake_ffmpeg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <qcoro/qcorotimer.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace velmo::video_remux_test {
namespace {

using Phase = VideoUploadPreparationPhase;
using testing::FakeFfmpegEnvironment;
using testing::FakeFfmpegScenario;

QByteArray atom(const char *type, quint32 bodySize)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<quint32>(bodySize + 8, bytes.data());
    bytes.replace(4, 4, type);
    return bytes + QByteArray(int(bodySize), 'x');
}

QCoro::Task<std::optional<FfmpegMediaInformation>> probeSixty(QString)
{
    co_return FfmpegMediaInformation{u"60.0"_s, true};
}

struct ScriptedRunner
{
    std::shared_ptr<int> runs = std::make_shared<int>(0);
    FfmpegExecutionResult result;

    VideoUploadRemuxService::Runner runner() const
    {
        return [runs = runs, result = result](QStringList) -> QCoro::Task<FfmpegExecutionResult> {
            ++*runs;
            co_return result;
        };
    }
};

QString remuxCode(const VideoUploadRemuxService &service, const QString &path,
                  QString *details = nullptr)
{
    try {
        testing::awaitTask(service.prepare(path, u"upload-1"_s));
    } catch (const VideoUploadRemuxException &error) {
        if (details)
            *details = error.details().value_or(QString());
        return error.code();
    }
    return {};
}

class VideoRemuxTest : public ::testing::Test
{
protected:
    void SetUp() override { FakeFfmpegEnvironment::get(); }
    VideoUploadRemuxService service(const ScriptedRunner &runner) const
    {
        const QString folder = m_dir.filePath(u"upload_remux"_s);
        return VideoUploadRemuxService({}, runner.runner(), probeSixty,
                                       [folder] { return folder; });
    }
    QString tailIndexFile(const QString &name) const
    {
        const QString path = m_dir.filePath(name);
        testing::writeFile(path, atom("ftyp", 12) + atom("mdat", 40) + atom("moov", 20));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST(VideoRemuxRules, SupportsDurationsLogTailAndClassification)
{
    EXPECT_TRUE(VideoUploadRemuxService::supports(u"/a/clip.MP4"_s));
    EXPECT_FALSE(VideoUploadRemuxService::supports(u"/a/clip.mov"_s));
    EXPECT_FALSE(VideoUploadRemuxService::supports(u"/a/clip.mp4.part"_s));

    EXPECT_TRUE(VideoUploadRemuxService::durationMatches(60, 58.0));
    EXPECT_TRUE(VideoUploadRemuxService::durationMatches(60, 62.0));
    EXPECT_FALSE(VideoUploadRemuxService::durationMatches(60, 62.01));
    EXPECT_TRUE(VideoUploadRemuxService::durationMatches(7200, 7236));
    EXPECT_FALSE(VideoUploadRemuxService::durationMatches(60, std::nullopt));
    EXPECT_TRUE(VideoUploadRemuxService::durationMatches(std::nullopt, 5));

    QStringList lines;
    for (int i = 1; i <= 38; ++i)
        lines.append(u"line "_s + QString::number(i) + u"   "_s);
    lines.append(u"  frame=  10 fps=0"_s);
    lines.append(u"size=  1kB time=00:00:01"_s);
    QStringList expected;
    for (int i = 24; i <= 38; ++i)
        expected.append(u"line "_s + QString::number(i));
    EXPECT_EQ(VideoUploadRemuxService::ffmpegLogTail(lines.join(u"\r\n"_s) + u"\n\n"_s),
              expected.join(u'\n'));

    const struct
    {
        QString code;
        std::optional<QString> details;
        bool expected;
    } cases[] = {
        {u"VIDEO_REMUX_NO_SPACE"_s, u"x"_s, true},
        {u"VIDEO_REMUX_CANCELLED"_s, std::nullopt, true},
        {u"OTHER"_s, std::nullopt, false},
        {u"VIDEO_REMUX_FAILED"_s, std::nullopt, true},
        {u"VIDEO_REMUX_FAILED"_s, u"exit=1 (invalid data)"_s, true},
        {u"VIDEO_REMUX_FAILED"_s, u"exit=-1073741819 (ACCESS_VIOLATION)"_s, false},
        {u"VIDEO_REMUX_FAILED"_s, u"exit=127"_s, false},
        {u"VIDEO_REMUX_FAILED"_s, u"failed"_s, true},
        {u"VIDEO_REMUX_FAILED"_s, u"cancel"_s, true},
        {u"VIDEO_REMUX_FAILED"_s, u"SESSION_NOT_FOUND"_s, true},
        {u"VIDEO_REMUX_FAILED"_s, u"duration mismatch: input=1 output=9"_s, true},
        {u"VIDEO_REMUX_FAILED"_s, u"something odd"_s, false},
    };
    for (const auto &row : cases)
        EXPECT_EQ(VideoUploadRemuxException(row.code, row.details).isExpectedClientMediaFailure(),
                  row.expected)
            << row.details.value_or(u"-"_s).toStdString();
    EXPECT_EQ(VideoUploadRemuxException(u"A"_s, u"b"_s).text(), u"A: b"_s);
    EXPECT_EQ(VideoUploadRemuxService::failure(u"x errno = 28"_s).code(),
              u"VIDEO_REMUX_NO_SPACE"_s);
}

TEST_F(VideoRemuxTest, NonMp4AndHugeTailIndexFilesAreUploadedAsTheyAre)
{
    ScriptedRunner runner;
    QList<Phase> phases;
    const QString mov = m_dir.filePath(u"clip.mov"_s);
    testing::writeFile(mov, "abc");
    const PreparedVideoUpload movResult = testing::awaitTask(
        service(runner).prepare(mov, u"u"_s, [&](Phase phase) { phases.append(phase); }));
    EXPECT_EQ(movResult.file, mov);
    EXPECT_FALSE(movResult.inspected || movResult.ownsFile || movResult.remuxed);
    EXPECT_TRUE(phases.isEmpty());

    const QString huge = m_dir.filePath(u"huge.MP4"_s);
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const qint64 total = 3LL * 1024 * 1024 * 1024;
        QByteArray head = atom("ftyp", 12);
        QByteArray mdat(16, '\0');
        qToBigEndian<quint32>(1, mdat.data());
        mdat.replace(4, 4, "mdat");
        qToBigEndian<quint64>(quint64(total - head.size() - 28), mdat.data() + 8);
        file.write(head + mdat);
        ASSERT_TRUE(file.resize(total - 28));
        file.seek(total - 28);
        file.write(atom("moov", 20));
    }
    const PreparedVideoUpload hugeResult = testing::awaitTask(
        service(runner).prepare(huge, u"u"_s, [&](Phase phase) { phases.append(phase); }));
    EXPECT_EQ(hugeResult.file, huge);
    EXPECT_TRUE(hugeResult.inspected);
    EXPECT_FALSE(hugeResult.ownsFile || hugeResult.remuxed);
    EXPECT_EQ(phases, QList<Phase>{Phase::inspecting});
    EXPECT_EQ(*runner.runs, 0);
    QFile::remove(huge);
}

TEST_F(VideoRemuxTest, FailuresFallBackOrSurfaceAndLeaveNoWorkFile)
{
    const QString path = tailIndexFile(u"clip.mp4"_s);
    ScriptedRunner noSpace;
    noSpace.result.status = FfmpegExecutionStatus::failed;
    noSpace.result.failureMessage = u"exit=1"_s;
    noSpace.result.output = u"Error writing trailer: No space left on device\n"_s;
    const PreparedVideoUpload fallback =
        testing::awaitTask(service(noSpace).prepare(path, u"upload-1"_s));
    EXPECT_EQ(fallback.file, path);
    EXPECT_TRUE(fallback.inspected);
    EXPECT_FALSE(fallback.ownsFile || fallback.remuxed);

    ScriptedRunner silentSuccess;
    silentSuccess.result.status = FfmpegExecutionStatus::success;
    QString details;
    EXPECT_EQ(remuxCode(service(silentSuccess), path, &details), u"VIDEO_REMUX_FAILED"_s);
    EXPECT_EQ(details, u"success"_s);
    EXPECT_TRUE(QDir(m_dir.filePath(u"upload_remux"_s)).isEmpty());

    const QString outside = m_dir.filePath(u"keep.mp4"_s);
    testing::writeFile(outside, "x");
    testing::awaitTask(service(silentSuccess).cleanupOwnedFile(outside));
    testing::awaitTask(service(silentSuccess).cleanupOwnedFile(std::nullopt));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(VideoRemuxTest, AStaleOutputOfTheWrongDurationIsMadeAgain)
{
    const QString path = tailIndexFile(u"clip.mp4"_s);
    const QString folder = m_dir.filePath(u"upload_remux"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString stale =
        folder + u"/"_s + VideoUploadRemuxService::fingerprint(path, u"upload-1"_s) + u".mp4"_s;
    testing::writeFile(stale, atom("moov", 20) + atom("mdat", 40));
    ScriptedRunner runner;
    runner.result.status = FfmpegExecutionStatus::failed;
    runner.result.failureMessage = u"exit=1"_s;
    const VideoUploadRemuxService service(
        {}, runner.runner(),
        [stale](QString probed) -> QCoro::Task<std::optional<FfmpegMediaInformation>> {
            co_return FfmpegMediaInformation{probed == stale ? u"30.0"_s : u"60.0"_s, true};
        },
        [folder] { return folder; });
    EXPECT_EQ(remuxCode(service, path), u"VIDEO_REMUX_FAILED"_s);
    EXPECT_EQ(*runner.runs, 1);
    EXPECT_FALSE(QFileInfo::exists(stale));
}

TEST_F(VideoRemuxTest, ConcurrentPreparationsRemuxOneAfterTheOther)
{
    const QString first = tailIndexFile(u"a.mp4"_s);
    const QString second = tailIndexFile(u"b.mp4"_s);
    auto active = std::make_shared<int>(0);
    auto most = std::make_shared<int>(0);
    auto runs = std::make_shared<int>(0);
    const QString folder = m_dir.filePath(u"upload_remux"_s);
    const VideoUploadRemuxService service(
        {},
        [active, most, runs](QStringList) -> QCoro::Task<FfmpegExecutionResult> {
            ++*runs;
            *most = std::max(*most, ++*active);
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            --*active;
            FfmpegExecutionResult result;
            result.failureMessage = u"exit=1"_s;
            co_return result;
        },
        probeSixty, [folder] { return folder; });
    const auto both = [&]() -> QCoro::Task<int> {
        auto a = service.prepare(first, u"u"_s);
        auto b = service.prepare(second, u"u"_s);
        int failures = 0;
        try {
            co_await std::move(a);
        } catch (const VideoUploadRemuxException &) {
            ++failures;
        }
        try {
            co_await std::move(b);
        } catch (const VideoUploadRemuxException &) {
            ++failures;
        }
        co_return failures;
    };
    EXPECT_EQ(testing::awaitTask(both()), 2);
    EXPECT_EQ(*runs, 2);
    EXPECT_EQ(*most, 1);
}

TEST_F(VideoRemuxTest, RealRemuxWritesAnOptimizedCopyOnceAndRejectsGarbage)
{
    const QString program = QStandardPaths::findExecutable(u"ffmpeg"_s);
    if (program.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString clip = m_dir.filePath(u"clip.mp4"_s);
    QProcess make;
    make.start(program, {u"-hide_banner"_s, u"-loglevel"_s,
                         u"error"_s,        u"-y"_s,
                         u"-f"_s,           u"lavfi"_s,
                         u"-i"_s,           u"testsrc2=duration=2:size=320x240:rate=25"_s,
                         u"-f"_s,           u"lavfi"_s,
                         u"-i"_s,           u"sine=duration=2"_s,
                         u"-c:v"_s,         u"libx264"_s,
                         u"-pix_fmt"_s,     u"yuv420p"_s,
                         u"-c:a"_s,         u"aac"_s,
                         u"-shortest"_s,    clip});
    ASSERT_TRUE(make.waitForFinished(120'000) && make.exitCode() == 0);
    ASSERT_EQ(Mp4LayoutInspector::inspectFile(clip).issue, Mp4LayoutIssue::moovAfterMdat);

    FakeFfmpegScenario scenario;
    scenario.script("delegate", program.toUtf8());
    const QString folder = m_dir.filePath(u"upload_remux"_s);
    const VideoUploadRemuxService real({}, {}, {}, [folder] { return folder; });
    QList<Phase> phases;
    const PreparedVideoUpload first = scenario.run(
        [&] { return real.prepare(clip, u"u1"_s, [&](Phase p) { phases.append(p); }); });
    EXPECT_TRUE(first.ownsFile && first.inspected && first.remuxed);
    EXPECT_TRUE(first.file.startsWith(folder + u"/"_s));
    EXPECT_EQ(Mp4LayoutInspector::inspectFile(first.file).status, Mp4LayoutStatus::optimized);
    EXPECT_EQ(phases, (QList<Phase>{Phase::inspecting, Phase::remuxing, Phase::verifying}));
    const QStringList runs = scenario.calls().filter(u"+faststart"_s);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].contains(u"-y -i "_s + clip +
                                 u" -map 0:v? -map 0:a? -c copy -write_tmcd 0 -movflags "_s
                                 u"+faststart -f mp4 "_s));

    phases.clear();
    const PreparedVideoUpload again = scenario.run(
        [&] { return real.prepare(clip, u"u1"_s, [&](Phase p) { phases.append(p); }); });
    EXPECT_EQ(again.file, first.file);
    EXPECT_EQ(phases, QList<Phase>{Phase::inspecting});
    EXPECT_EQ(scenario.calls().filter(u"+faststart"_s).size(), 1);

    const QString garbage = m_dir.filePath(u"garbage.mp4"_s);
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 7919 + 13) % 251));
    testing::writeFile(garbage, bytes);
    QString details;
    QString code;
    try {
        scenario.run([&] { return real.prepare(garbage, u"u2"_s); });
    } catch (const VideoUploadRemuxException &error) {
        code = error.code();
        details = error.details().value_or(QString());
        EXPECT_TRUE(error.isExpectedClientMediaFailure());
    }
    EXPECT_EQ(code, u"VIDEO_REMUX_FAILED"_s);
    EXPECT_TRUE(details.startsWith(u"exit=1"_s)) << details.toStdString();
    EXPECT_EQ(QDir(folder).entryList({u"*.partial.mp4"_s}, QDir::Files), QStringList{});

    testing::awaitTask(real.cleanupOwnedFile(first.file));
    EXPECT_FALSE(QFileInfo::exists(first.file));
}

} // namespace
} // namespace velmo::video_remux_test
