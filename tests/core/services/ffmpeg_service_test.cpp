// The ffmpeg runner: the pure rules (exit hints, progress times, probe parsing, the log tail, the
// line splitting), the program lookup, and runs of a scripted stand-in program (its arguments
// recorded, its output and exit scripted per test) and of the real ffmpeg on media it made.

#include "core/platform/ffmpeg_program.h"
#include "core/scope/root_binding.h"
#include "core/services/ffmpeg_backend_shared.h"
#include "core/services/ffmpeg_backend_subprocess.h"
#include "core/services/ffmpeg_service.h"
#include "fake_ffmpeg.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace velmo {
namespace {

using testing::awaitTask;
using testing::FakeClock;
using testing::FakeFfmpegEnvironment;
using testing::readFile;
using testing::RecordingCrashReporter;
using testing::ScopedEnv;
using testing::writeFile;

class FfmpegRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scenario.isValid());
        environment().reporter.messages.clear();
    }

    FakeFfmpegEnvironment &environment() { return FakeFfmpegEnvironment::get(); }
    void script(const char *name, const QByteArray &bytes)
    {
        writeFile(m_scenario.filePath(QString::fromLatin1(name)), bytes);
    }
    QStringList calls() const
    {
        return QString::fromUtf8(readFile(m_scenario.filePath(u"calls"_s)))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    FfmpegExecutionResult run(QStringList arguments, FfmpegExecuteOptions options = {})
    {
        ScopedEnv scenario("FAKE_FFMPEG_SCENARIO", m_scenario.path().toUtf8());
        return awaitTask(FfmpegService::execute(std::move(arguments), std::move(options)));
    }

    QTemporaryDir m_scenario;
};

TEST_F(FfmpegRunTest, AddsThePrefixChecksTheProgramOnceAndStreamsProgressAndLog)
{
    script("stdout", "frame=1\nout_time=N/A\nout_time=\nout_time=01:02\n"
                     "out_time=01:02:03.456789\nprogress=end\n");
    script("stderr", "Input #0, wav\n  Stream #0:0: Audio: pcm\r\nlast without break");
    QList<qint64> times;
    QStringList lines;
    FfmpegExecuteOptions options;
    options.onStatistics = [&](const FfmpegStatistics &statistics) {
        times.append(statistics.time);
    };
    options.onLog = [&](const FfmpegLogLine &line) { lines.append(line.message); };

    const FfmpegExecutionResult first = run({u"-i"_s, u"in file.wav"_s, u"out.opus"_s}, options);
    const FfmpegExecutionResult second = run({u"-i"_s, u"b.wav"_s, u"b.opus"_s});

    EXPECT_EQ(first.status, FfmpegExecutionStatus::success);
    EXPECT_EQ(first.failureMessage, std::nullopt);
    EXPECT_EQ(first.output, u"Input #0, wav\n  Stream #0:0: Audio: pcm\nlast without break"_s);
    EXPECT_EQ(lines, (QStringList{u"Input #0, wav"_s, u"  Stream #0:0: Audio: pcm"_s,
                                  u"last without break"_s}));
    EXPECT_EQ(times, QList<qint64>{3'723'457});
    EXPECT_EQ(second.status, FfmpegExecutionStatus::success);
    EXPECT_EQ(
        calls(),
        (QStringList{u"-hide_banner -nostdin -y -nostats -loglevel info -progress pipe:1 -i "_s
                     u"in file.wav out.opus"_s,
                     u"-hide_banner -nostdin -y -nostats -loglevel info -progress pipe:1 -i "_s
                     u"b.wav b.opus"_s}));
    const QStringList versionCalls =
        QString::fromUtf8(readFile(environment().home() + u"/version-calls"_s))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(versionCalls, QStringList{u"-hide_banner -version"_s});
    EXPECT_EQ(environment().reporter.breadcrumbMessages(u"ffmpeg"_s),
              QStringList{u"ffmpeg subprocess ready: "_s + environment().home() +
                          u"/ffmpeg (ffmpeg version 9.9-fake Copyright)"_s});
}

TEST_F(FfmpegRunTest, KeepsOnlyTheNewestLogLinesThatFit)
{
    QByteArray log;
    QStringList all;
    for (int i = 0; i < 100'000; ++i) {
        const QString line = u"line %1 "_s.arg(i) + QString(i % 7, QLatin1Char('x'));
        all.append(line);
        log += line.toUtf8() + '\n';
    }
    script("stderr", log);
    qsizetype size = 0;
    qsizetype first = all.size();
    while (first > 0 && size + all[first - 1].size() + 1 <= 65'536)
        size += all[--first].size() + 1;

    int seen = 0;
    FfmpegExecuteOptions options;
    options.onLog = [&](const FfmpegLogLine &) { ++seen; };
    const FfmpegExecutionResult result = run({u"-i"_s, u"x"_s}, options);

    EXPECT_EQ(seen, 100'000);
    EXPECT_EQ(result.output, all.mid(first).join(QLatin1Char('\n')));
}

TEST_F(FfmpegRunTest, ANonZeroExitFailsWithItsHintAndIsReportedUnlessSuppressed)
{
    script("stderr", "Invalid data found when processing input\n");
    script("exit", "1");

    const FfmpegExecutionResult reported = run({u"-i"_s, u"bad.mp4"_s, u"out.opus"_s});
    FfmpegExecuteOptions quiet;
    quiet.reportFailureToSentry = false;
    const FfmpegExecutionResult suppressed = run({u"-i"_s, u"bad.mp4"_s, u"out.opus"_s}, quiet);

    for (const FfmpegExecutionResult &result : {reported, suppressed}) {
        EXPECT_EQ(result.status, FfmpegExecutionStatus::failed);
        EXPECT_EQ(result.failureMessage, u"exit=1 (exit 0x1)"_s);
        EXPECT_EQ(result.output, u"Invalid data found when processing input"_s);
    }
    ASSERT_EQ(environment().reporter.messages.size(), 1);
    const auto &message = environment().reporter.messages.first();
    EXPECT_EQ(message.message, u"ffmpeg conversion failed"_s);
    EXPECT_EQ(message.level, CrashLevel::error);
    EXPECT_EQ(message.scope.tags.value(u"ffmpeg.exit_code"_s), u"1"_s);
    EXPECT_EQ(message.scope.tags.value(u"ffmpeg.exit_hint"_s), u"exit 0x1"_s);
    const json::Object expected{
        {"binary", json::fromQString(environment().home() + u"/ffmpeg"_s)},
        {"args", "-hide_banner -nostdin -y -nostats -loglevel info -progress pipe:1 -i bad.mp4 "
                 "out.opus"},
        {"exit_code", 1},
        {"exit_code_hex", "0x1"},
        {"stderr_tail", "Invalid data found when processing input"}};
    EXPECT_EQ(message.scope.contexts.at("ffmpeg_subprocess"), json::Value(expected));
}

TEST_F(FfmpegRunTest, AChildEndedByASignalFailsWithExitCodeMinusOne)
{
    script("exit", "signal");
    FfmpegExecuteOptions quiet;
    quiet.reportFailureToSentry = false;
    const FfmpegExecutionResult result = run({u"-i"_s, u"x"_s}, quiet);
    EXPECT_EQ(result.status, FfmpegExecutionStatus::failed);
    EXPECT_EQ(result.failureMessage, u"exit=-1 (exit 0xffffffff)"_s);
}

TEST(FfmpegRunnerRules, ExitHints)
{
    const struct
    {
        std::optional<qint64> code;
        const char *hint;
        const char *hex;
    } cases[] = {
        {std::nullopt, "launch_failed", nullptr},
        {0, "ok", "0x0"},
        {1, "exit 0x1", "0x1"},
        {-1073741819, "ACCESS_VIOLATION (native 崩溃)", "0xc0000005"},
        {0xC000001D, "ILLEGAL_INSTRUCTION", "0xc000001d"},
        {0xC0000135, "DLL_NOT_FOUND (缺依赖 DLL)", "0xc0000135"},
        {0xC0000374, "HEAP_CORRUPTION", "0xc0000374"},
        {-1073740791, "STACK_BUFFER_OVERRUN (fast-fail)", "0xc0000409"},
        {0xC06D007E, "MODULE_NOT_FOUND (缺依赖 DLL)", "0xc06d007e"},
        {255, "exit 0xff", "0xff"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ffmpegExitHint(c.code), QString::fromUtf8(c.hint));
        if (c.code) {
            EXPECT_EQ(ffmpegExitCodeHex(*c.code), QString::fromLatin1(c.hex));
        }
    }
}

TEST(FfmpegRunnerRules, ProgressTimes)
{
    const struct
    {
        const char *value;
        std::optional<qint64> ms;
    } cases[] = {
        {"", std::nullopt},
        {"N/A", std::nullopt},
        {"01:02", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"aa:02:03.5", std::nullopt},
        {"00:00:xx", std::nullopt},
        {"01:02:03.456789", 3'723'457},
        {"00:01:02.500000", 62'500},
        {"00:00:00.0005", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseFfmpegProgressTime(QString::fromLatin1(c.value)), c.ms) << c.value;
}

TEST(FfmpegRunnerRules, ProbeListings)
{
    EXPECT_EQ(parseFfmpegDuration(u"Input #0\n  Duration: 00:01:03.00, start: 0"_s), u"63.0"_s);
    EXPECT_EQ(parseFfmpegDuration(u"  Duration: 00:02:05.5, bitrate"_s), u"125.5"_s);
    EXPECT_EQ(parseFfmpegDuration(u"  Duration: 00:00:00.00, start"_s), std::nullopt);
    EXPECT_EQ(parseFfmpegDuration(u"  Duration: N/A, start"_s), std::nullopt);
    EXPECT_EQ(parseFfmpegDuration(u"no such line"_s), std::nullopt);

    EXPECT_EQ(parseFfmpegVideoStreamPresence(u"  Stream #0:0(und): Audio: aac (LC)\n"_s
                                             u"  Stream #0:1: Video: h264, yuv420p"_s),
              true);
    EXPECT_EQ(parseFfmpegVideoStreamPresence(u"  Stream #0:0: Audio: mp3, 44100 Hz"_s), false);
    EXPECT_EQ(parseFfmpegVideoStreamPresence(u"Input #0, mp3\n  Duration: 00:00:02.00"_s),
              std::nullopt);
    // Only lines that begin with a stream count.
    EXPECT_EQ(parseFfmpegVideoStreamPresence(u"title: x Stream #0:0: Video: h264"_s), std::nullopt);
}

TEST(FfmpegRunnerRules, LinesAreJoinedAcrossReadsAndMalformedBytesReplaced)
{
    Utf8LineSplitter splitter;
    const QByteArray text = u"café\nnaïve"_s.toUtf8();
    QStringList lines;
    for (char byte : text)
        lines += splitter.feed(QByteArray(1, byte));
    lines += splitter.feed(QByteArray("\xff ok\r\n", 6));
    EXPECT_EQ(lines, (QStringList{u"café"_s, u"naïve\uFFFD ok"_s}));
    EXPECT_EQ(splitter.finish(), std::nullopt);
}

TEST(FfmpegRunnerRules, TheLogTailKeepsAnOversizedNewestLine)
{
    FfmpegLogTail tail(10);
    tail.append(u"abc"_s);
    tail.append(u"defghijklmnop"_s);
    EXPECT_EQ(tail.text(), u"defghijklmnop"_s);
    tail.append(u"q"_s);
    EXPECT_EQ(tail.text(), u"q"_s);
}

// Program lookup: the variable, then beside the executable, then the search path only.
class FfmpegLookupTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString makeProgram(const QString &folder)
    {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(platform::ffmpegProgramName());
        writeFile(path, "#!/bin/sh\necho planted >&2\nexit 0\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(FfmpegLookupTest, TheVariableWinsUnlessBlankAndIsUsedUnchecked)
{
    ScopedEnv blank("BRISKO_FFMPEG_PATH", "   ");
    const QString beside = makeProgram(m_dir.filePath(u"app"_s));
    EXPECT_EQ(platform::locateFfmpegProgram(m_dir.filePath(u"app"_s)).path, beside);

    ScopedEnv set("BRISKO_FFMPEG_PATH", " /no/such/ffmpeg ");
    const platform::FfmpegProgram program = platform::locateFfmpegProgram(m_dir.filePath(u"app"_s));
    EXPECT_EQ(program.path, u"/no/such/ffmpeg"_s);
    EXPECT_EQ(program.lookupFailure, std::nullopt);
}

TEST_F(FfmpegLookupTest, ThePlantedProgramInTheWorkingFolderIsNeverStarted)
{
    ScopedEnv unset("BRISKO_FFMPEG_PATH", "");
    const QString emptyPath = m_dir.filePath(u"empty-path"_s);
    QDir().mkpath(emptyPath);
    ScopedEnv path("PATH", emptyPath.toUtf8());
    const QString working = m_dir.filePath(u"working"_s);
    makeProgram(working);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(working);

    const platform::FfmpegProgram program = platform::locateFfmpegProgram(m_dir.filePath(u"app"_s));
    RecordingCrashReporter reporter;
    FakeClock clock;
    SubprocessFfmpegBackend backend(reporter, clock, [&] { return program; });
    const FfmpegExecutionResult first = awaitTask(backend.execute({u"-i"_s, u"a"_s}, {}));
    const FfmpegExecutionResult second = awaitTask(backend.execute({u"-i"_s, u"b"_s}, {}));
    const auto probe = awaitTask(backend.getMediaInformation(u"a.mp3"_s));
    QDir::setCurrent(previous);

    EXPECT_EQ(program.path, platform::ffmpegProgramName());
    const QString failure = u"ffmpeg 无法启动: not found on the search path (path="_s +
                            platform::ffmpegProgramName() + u")"_s;
    for (const FfmpegExecutionResult &result : {first, second}) {
        EXPECT_EQ(result.status, FfmpegExecutionStatus::failed);
        EXPECT_EQ(result.failureMessage, failure);
        EXPECT_EQ(result.output, std::nullopt);
    }
    EXPECT_EQ(probe, std::nullopt);
    ASSERT_EQ(reporter.messages.size(), 1);
    EXPECT_EQ(reporter.messages.first().message, u"ffmpeg subprocess failed to launch"_s);
    EXPECT_EQ(reporter.messages.first().scope.tags.value(u"ffmpeg.path"_s),
              platform::ffmpegProgramName());
    EXPECT_EQ(reporter.messages.first().scope.contexts.at("ffmpeg_init"),
              json::Value(json::Object{{"error", "not found on the search path"}}));
}

TEST_F(FfmpegLookupTest, AMissingProgramFailsEveryRunAndIsReportedOnce)
{
    RecordingCrashReporter reporter;
    FakeClock clock;
    const QString missing = m_dir.filePath(u"nowhere/ffmpeg"_s);
    SubprocessFfmpegBackend backend(reporter, clock,
                                    [&] { return platform::FfmpegProgram{missing, std::nullopt}; });
    const FfmpegExecutionResult first = awaitTask(backend.execute({u"-i"_s, u"a"_s}, {}));
    const FfmpegExecutionResult second = awaitTask(backend.execute({u"-i"_s, u"b"_s}, {}));

    for (const FfmpegExecutionResult &result : {first, second}) {
        EXPECT_EQ(result.status, FfmpegExecutionStatus::failed);
        ASSERT_TRUE(result.failureMessage);
        EXPECT_TRUE(result.failureMessage->startsWith(u"ffmpeg 无法启动: "_s));
        EXPECT_TRUE(result.failureMessage->endsWith(u" (path="_s + missing + u")"_s));
    }
    EXPECT_EQ(reporter.messages.size(), 1);
    EXPECT_TRUE(reporter.breadcrumbs.isEmpty());
}

// The real ffmpeg on media it made itself.
class RealFfmpegTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_program = QStandardPaths::findExecutable(u"ffmpeg"_s);
        if (s_program.isEmpty())
            return;
        s_media = new QTemporaryDir;
        const auto make = [](const QStringList &arguments) {
            QProcess process;
            process.start(s_program,
                          QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} +
                              arguments);
            return process.waitForFinished(60'000) && process.exitCode() == 0;
        };
        s_ready = make({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=2"_s,
                        s_media->filePath(u"tone.wav"_s)}) &&
                  make({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=duration=1:size=64x64:rate=10"_s,
                        u"-c:v"_s, u"mpeg4"_s, s_media->filePath(u"clip.mp4"_s)});
    }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }
    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    static inline QString s_program;
    static inline QTemporaryDir *s_media = nullptr;
    static inline bool s_ready = false;
};

TEST_F(RealFfmpegTest, ProbesDurationAndStreamsAndConverts)
{
    RecordingCrashReporter reporter;
    FakeClock clock;
    SubprocessFfmpegBackend backend(
        reporter, clock, [] { return platform::FfmpegProgram{s_program, std::nullopt}; });
    const auto tone = awaitTask(backend.getMediaInformation(s_media->filePath(u"tone.wav"_s)));
    const auto clip = awaitTask(backend.getMediaInformation(s_media->filePath(u"clip.mp4"_s)));
    const auto missing = awaitTask(backend.getMediaInformation(s_media->filePath(u"none.wav"_s)));

    ASSERT_TRUE(tone && clip && missing);
    EXPECT_EQ(tone->duration, u"2.0"_s);
    EXPECT_EQ(tone->hasVideoStream, false);
    EXPECT_EQ(clip->duration, u"1.0"_s);
    EXPECT_EQ(clip->hasVideoStream, true);
    EXPECT_EQ(missing->duration, std::nullopt);
    EXPECT_EQ(missing->hasVideoStream, std::nullopt);

    QList<qint64> times;
    FfmpegExecuteOptions options;
    options.onStatistics = [&](const FfmpegStatistics &s) { times.append(s.time); };
    const FfmpegExecutionResult converted =
        awaitTask(backend.execute({u"-i"_s, s_media->filePath(u"tone.wav"_s), u"-ac"_s, u"1"_s,
                                   s_media->filePath(u"tone.ogg"_s)},
                                  options));
    EXPECT_EQ(converted.status, FfmpegExecutionStatus::success) << converted.output->toStdString();
    ASSERT_FALSE(times.isEmpty());
    EXPECT_NEAR(double(times.last()), 2000.0, 100.0);
    EXPECT_TRUE(QFile::exists(s_media->filePath(u"tone.ogg"_s)));
}

} // namespace
} // namespace velmo
