// The media conversion helpers: the Opus conversion's arguments, phases, progress and failures,
// the duration probe and the video cover frame, over the stand-in ffmpeg and the real one.

#include "core/api_client/api_exceptions.h"
#include "core/services/converter_utils.h"
#include "fake_ffmpeg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velmo::converter_test {
namespace {

using testing::FakeFfmpegEnvironment;
using testing::FakeFfmpegScenario;

const QString kPrefix = u"-hide_banner -nostdin -y -nostats -loglevel info -progress pipe:1 "_s;

QCoro::Task<TranscriptionAudioConfig> defaultAudioConfig()
{
    co_return TranscriptionAudioConfig{};
}

QString exceptionText(const std::function<void()> &run)
{
    try {
        run();
    } catch (const MessageException &error) {
        return error.message();
    }
    return {};
}

class ConverterTest : public ::testing::Test
{
protected:
    void SetUp() override { FakeFfmpegEnvironment::get(); }
    FakeFfmpegScenario scenario;
};

TEST(ConverterParsing, SafeNumbersDurationsAndSeekTexts)
{
    EXPECT_DOUBLE_EQ(Converter::parseDoubleSafely(u"125.96"_s), 125.96);
    EXPECT_DOUBLE_EQ(Converter::parseDoubleSafely(std::nullopt), 0);
    EXPECT_DOUBLE_EQ(Converter::parseDoubleSafely(u"abc"_s), 0);
    EXPECT_EQ(Converter::parseIntSafely(u"125.96"_s), 125);
    EXPECT_EQ(Converter::parseIntSafely(u"-3.7"_s), -3);
    EXPECT_EQ(Converter::parseIntSafely(u"inf"_s), 0);
    EXPECT_EQ(Converter::parseIntSafely(u"nan"_s), 0);
    EXPECT_EQ(Converter::parseIntSafely(std::nullopt), 0);

    EXPECT_EQ(Converter::formatSeekSeconds(0), u"0.0"_s);
    EXPECT_EQ(Converter::formatSeekSeconds(5), u"5.0"_s);
    EXPECT_EQ(Converter::formatSeekSeconds(62.98), u"62.98"_s);
    EXPECT_EQ(Converter::formatSeekSeconds(1000), u"1000.0"_s);

    const struct
    {
        std::optional<QString> input;
        std::optional<QString> output;
        double expected;
    } durations[] = {{u"12.5"_s, u"11.0"_s, 12.5},
                     {std::nullopt, u"11.0"_s, 11.0},
                     {u"0"_s, u"9.5"_s, 9.5},
                     {std::nullopt, std::nullopt, 0}};
    for (const auto &row : durations) {
        ConversionResult result;
        result.inputInfo = FfmpegMediaInformation{row.input, false};
        result.outputInfo = FfmpegMediaInformation{row.output, false};
        EXPECT_DOUBLE_EQ(result.durationSeconds(), row.expected);
    }
    FfmpegExecutionResult failed;
    EXPECT_EQ(Converter::conversionFailureDiagnostic(failed), u"ffmpeg_execution_failed"_s);
}

TEST_F(ConverterTest, ConvertsWithTheMeasureRunReportsPhasesProgressAndStreamsOnce)
{
    scenario.script("stdout", "out_time=00:00:59.999000\nprogress=end\n");
    scenario.script("stderr", "Input #0, mov\n  Duration: 00:01:00.00, start: 0.0\n"
                              "  Stream #0:0: Video: h264 (High), yuv420p, 1920x1080\n"
                              "  Stream #0:1: Audio: aac (LC), 44100 Hz, stereo\n"
                              "  Stream #1:0: Video: mjpeg, 640x480\n");
    QStringList phases;
    QList<double> diagnosticRatios;
    QList<QHash<QString, QString>> infos;
    QList<std::tuple<int, double, double>> progress;
    ConvertMediaOptions options;
    options.loadAudioConfig = defaultAudioConfig;
    options.onDiagnostic = [&](const QString &phase, const std::optional<QString> &) {
        phases.append(phase);
        throw std::runtime_error("listener gone");
    };
    options.onDiagnosticProgress = [&](double ratio) {
        diagnosticRatios.append(ratio);
        throw std::runtime_error("listener gone");
    };
    options.onMediaInfo = [&](const QHash<QString, QString> &info) {
        infos.append(info);
        throw std::runtime_error("listener gone");
    };

    const ConversionResult result = scenario.run([&] {
        return Converter::convertMediaToOpus(
            u"/media/in file.mp4"_s,
            [&](int seconds, double duration, double ratio) {
                progress.append({seconds, duration, ratio});
            },
            options);
    });
    QCoreApplication::processEvents();

    EXPECT_TRUE(result.outputPath.startsWith(QDir::tempPath() + u"/"_s));
    EXPECT_TRUE(result.outputPath.endsWith(u".opus"_s));
    EXPECT_EQ(QFileInfo(result.outputPath).completeBaseName().size(), 16);
    EXPECT_DOUBLE_EQ(result.durationSeconds(), 60.0);
    EXPECT_EQ(phases, (QStringList{u"probe"_s, u"audio_config"_s, u"loudness"_s, u"encode"_s}));
    ASSERT_EQ(diagnosticRatios.size(), 2);
    EXPECT_NEAR(diagnosticRatios[0], 59.999 / 60, 1e-9);
    EXPECT_DOUBLE_EQ(diagnosticRatios[1], 1.0);
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0], std::make_tuple(59, 60.0, 1.0));
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos[0], (QHash<QString, QString>{{u"videoCodec"_s, u"h264"_s},
                                                 {u"resolution"_s, u"1920x1080"_s}}));
    EXPECT_EQ(infos[1], (QHash<QString, QString>{{u"audioCodec"_s, u"aac"_s}}));
    const QStringList calls = scenario.calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0], u"-hide_banner -i /media/in file.mp4"_s);
    EXPECT_EQ(calls[1], kPrefix + u"-i /media/in file.mp4 -vn -af "_s
                                  u"aformat=channel_layouts=mono,ebur128 -f null -"_s);
    EXPECT_EQ(calls[2], kPrefix +
                            u"-i /media/in file.mp4 -af aformat=channel_layouts=mono -ac 1 "_s
                            u"-ar 16000 -acodec libopus -b:a 32k "_s +
                            result.outputPath);
    EXPECT_EQ(calls[3], u"-hide_banner -i "_s + result.outputPath);
}

TEST_F(ConverterTest, EachStatisticsUpdateDeliversOneProgressWithTheExpectedDuration)
{
    scenario.script("stdout", "out_time=00:00:01.000000\nout_time=00:00:02.000000\n");
    QList<int> seconds;
    ConvertMediaOptions options;
    options.loadAudioConfig = defaultAudioConfig;
    options.expectedDurationSeconds = 4;
    const ConversionResult result = scenario.run([&] {
        return Converter::convertMediaToOpus(
            u"in.wav"_s,
            [&](int s, double duration, double) {
                EXPECT_DOUBLE_EQ(duration, 4.0);
                seconds.append(s);
            },
            options);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(seconds, (QList<int>{1, 2}));
    EXPECT_DOUBLE_EQ(result.durationSeconds(), 0);
}

TEST_F(ConverterTest, WithoutAnyDurationRatiosStayZero)
{
    scenario.script("stdout", "out_time=00:00:03.000000\n");
    QList<double> ratios;
    ConvertMediaOptions options;
    options.loadAudioConfig = defaultAudioConfig;
    options.onDiagnosticProgress = [&](double ratio) { ratios.append(ratio); };
    scenario.run([&] {
        return Converter::convertMediaToOpus(
            u"in.wav"_s, [&](int, double, double ratio) { ratios.append(ratio); }, options);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(ratios, (QList<double>{0.0, 0.0}));
}

TEST_F(ConverterTest, AFailedEncodeReportsTheDetailAndThrowsTheFailure)
{
    scenario.script("stderr", "Unknown encoder 'libopus'\n");
    scenario.script("exit", "1");
    QList<std::pair<QString, std::optional<QString>>> diagnostics;
    ConvertMediaOptions options;
    options.loadAudioConfig = defaultAudioConfig;
    options.onDiagnostic = [&](const QString &phase, const std::optional<QString> &detail) {
        diagnostics.append({phase, detail});
    };
    const QString message = exceptionText([&] {
        scenario.run([&] {
            return Converter::convertMediaToOpus(u"in.wav"_s, [](int, double, double) {}, options);
        });
    });
    EXPECT_THAT(message.toStdString(), ::testing::StartsWith("转换失败: exit=1"));
    ASSERT_FALSE(diagnostics.isEmpty());
    EXPECT_EQ(diagnostics.last(),
              std::make_pair(u"encode"_s, std::optional<QString>(u"ffmpeg_execution_failed"_s)));
    EXPECT_EQ(scenario.calls().size(), 3); // no probe of an output after a failure
}

TEST_F(ConverterTest, DurationIsWholeSecondsAndZeroWhenUnknown)
{
    scenario.script("stderr", "  Duration: 00:02:05.96, start: 0.000000, bitrate: 1 kb/s\n");
    EXPECT_EQ(scenario.run([] { return Converter::getMediaDuration(u"a.mp3"_s); }), 125);
    FakeFfmpegScenario silent;
    EXPECT_EQ(silent.run([] { return Converter::mediaDurationFunction(u"a.mp3"_s); }), 0);
}

TEST_F(ConverterTest, ThumbnailRetriesAtZeroAfterAFailedMiddleFrame)
{
    scenario.script("stderr", "  Duration: 00:00:10.00, start: 0.0\n"
                              "  Stream #0:0: Video: h264, 320x240\n");
    scenario.script("exit", "1");
    const QString message = exceptionText(
        [&] { scenario.run([] { return Converter::extractVideoThumbnail(u"v.mp4"_s); }); });
    EXPECT_THAT(message.toStdString(), ::testing::StartsWith("error: exit=1"));
    const QStringList calls = scenario.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_THAT(calls[1].toStdString(),
                ::testing::StartsWith(QString(kPrefix + u"-y -ss 5.0 -i v.mp4 -map 0:v:0 -an "_s
                                                        u"-frames:v 1 -q:v 2 -update 1 "_s)
                                          .toStdString()));
    EXPECT_THAT(calls[2].toStdString(),
                ::testing::StartsWith(QString(kPrefix + u"-y -ss 0.0 -i v.mp4"_s).toStdString()));
}

TEST_F(ConverterTest, AudioOnlyGivesNoThumbnailWithoutAFrameRun)
{
    scenario.script("stderr", "  Duration: 00:00:10.00, start: 0.0\n"
                              "  Stream #0:0: Audio: opus, 48000 Hz, mono\n");
    EXPECT_EQ(scenario.run([] { return Converter::extractVideoThumbnail(u"a.opus"_s); }),
              std::nullopt);
    EXPECT_EQ(scenario.calls().size(), 1);
}

// The real ffmpeg, through the stand-in's hand-over, on media it made itself.
class RealConverterTest : public ConverterTest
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
            return process.waitForFinished(120'000) && process.exitCode() == 0;
        };
        s_ready = make({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=10"_s, u"-ac"_s,
                        u"2"_s, u"-c:a"_s, u"libopus"_s, s_media->filePath(u"sine.opus"_s)}) &&
                  make({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=duration=2:size=320x240:rate=25"_s,
                        u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=2"_s, u"-c:v"_s, u"libx264"_s,
                        u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s, u"-shortest"_s,
                        s_media->filePath(u"clip.mp4"_s)}) &&
                  make({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=duration=1:size=160x120:rate=10"_s,
                        u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                        s_media->filePath(u"one.mp4"_s)});
    }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }
    void SetUp() override
    {
        ConverterTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "ffmpeg is not installed";
        scenario.script("delegate", s_program.toUtf8());
    }
    static QString media(const QString &name) { return s_media->filePath(name); }

    static inline QString s_program;
    static inline QTemporaryDir *s_media = nullptr;
    static inline bool s_ready = false;
};

TEST_F(RealConverterTest, TurnsTheSineIntoMonoOpusOfItsDuration)
{
    ConvertMediaOptions options;
    options.loadAudioConfig = defaultAudioConfig;
    const ConversionResult result = scenario.run([&] {
        return Converter::convertMediaToOpus(
            media(u"sine.opus"_s), [](int, double, double) {}, options);
    });
    QCoreApplication::processEvents();
    EXPECT_NEAR(result.durationSeconds(), 10.0, 0.1);
    ASSERT_TRUE(result.outputInfo && result.outputInfo->duration);
    EXPECT_NEAR(Converter::parseDoubleSafely(result.outputInfo->duration), 10.0, 0.1);
    QProcess probe;
    probe.start(s_program, {u"-hide_banner"_s, u"-i"_s, result.outputPath});
    ASSERT_TRUE(probe.waitForFinished(60'000));
    const QString listing = QString::fromUtf8(probe.readAllStandardError());
    EXPECT_TRUE(listing.contains(u"Audio: opus, 48000 Hz, mono"_s) ||
                listing.contains(u"Audio: opus, 16000 Hz, mono"_s))
        << listing.toStdString();
    QFile::remove(result.outputPath);
}

TEST_F(RealConverterTest, SamplesTheMiddleOrTheStartOfAVideo)
{
    const auto clip =
        scenario.run([] { return Converter::extractVideoThumbnail(media(u"clip.mp4"_s)); });
    const auto one =
        scenario.run([] { return Converter::extractVideoThumbnail(media(u"one.mp4"_s)); });
    const auto none =
        scenario.run([] { return Converter::extractVideoThumbnail(media(u"sine.opus"_s)); });
    ASSERT_TRUE(clip && one);
    EXPECT_EQ(none, std::nullopt);
    EXPECT_TRUE(testing::readFile(*clip).startsWith("\xFF\xD8"));
    EXPECT_TRUE(testing::readFile(*one).startsWith("\xFF\xD8"));
    const QStringList calls = scenario.calls();
    EXPECT_TRUE(calls.filter(u"-ss 1.0 -i "_s + media(u"clip.mp4"_s)).size() == 1);
    EXPECT_TRUE(calls.filter(u"-ss 0.0 -i "_s + media(u"one.mp4"_s)).size() == 1);
    EXPECT_TRUE(calls.filter(u"sine.opus"_s).size() == 1);
    QFile::remove(*clip);
    QFile::remove(*one);
}

} // namespace
} // namespace velmo::converter_test
