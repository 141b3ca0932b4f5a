// The long-audio chunk plan, and the split into chunk files over the stand-in ffmpeg and the real
// one.

#include "core/services/long_audio_transcription_service.h"
#include "fake_ffmpeg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <tuple>

using namespace Qt::StringLiterals;

namespace velmo::long_audio_test {
namespace {

using Service = LongAudioTranscriptionService;
using testing::FakeFfmpegEnvironment;
using testing::FakeFfmpegScenario;
using Row = std::tuple<int, qint64, qint64, qint64, qint64, qint64>;

const QString kPrefix = u"-hide_banner -nostdin -y -nostats -loglevel info -progress pipe:1 "_s;

QCoro::Task<TranscriptionAudioConfig> defaultAudioConfig()
{
    co_return TranscriptionAudioConfig{};
}

QList<Row> rows(const QList<TranscriptionChunkPlan> &plans)
{
    QList<Row> out;
    for (const auto &p : plans)
        out.append(
            {p.chunkIndex, p.startMs, p.endMs, p.overlapStartMs, p.overlapEndMs, p.durationMs});
    return out;
}

QString errorCode(const std::function<void()> &run)
{
    try {
        run();
    } catch (const LongAudioTranscriptionException &error) {
        return error.code();
    }
    return {};
}

QStringList chunkFolders()
{
    return QDir(QDir::tempPath())
        .entryList({u"*-transcription-chunks"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(LongAudioPlan, PlansOverlappingChunksAndRejectsBadRangesAndTooManyChunks)
{
    const struct
    {
        std::optional<TranscriptionRange> range;
        qint64 durationMs;
        QList<Row> expected;
    } cases[] = {
        {std::nullopt, 14'400'000, {{0, 0, 14'400'000, 0, 0, 14'400'000}}},
        {std::nullopt,
         14'400'001,
         {{0, 0, 14'400'000, 0, 0, 14'400'000},
          {1, 14'380'000, 14'400'001, 14'380'000, 14'400'000, 20'001}}},
        {std::nullopt,
         30'000'000,
         {{0, 0, 14'400'000, 0, 0, 14'400'000},
          {1, 14'380'000, 28'780'000, 14'380'000, 14'400'000, 14'400'000},
          {2, 28'760'000, 30'000'000, 28'760'000, 28'780'000, 1'240'000}}},
        {TranscriptionRange{1'000, 5'000}, 10'000, {{0, 1'000, 5'000, 1'000, 1'000, 4'000}}},
        {std::nullopt, 0, {}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(rows(Service::buildChunkPlan(row.range, row.durationMs)), row.expected)
            << row.durationMs;

    const std::optional<TranscriptionRange> invalid[] = {TranscriptionRange{-1, 5'000},
                                                         TranscriptionRange{5'000, 5'000},
                                                         TranscriptionRange{0, 10'001}};
    for (const auto &range : invalid)
        EXPECT_EQ(errorCode([&] { Service::buildChunkPlan(range, 10'000); }),
                  u"INVALID_TRANSCRIPTION_RANGE"_s);

    const qint64 stride = Service::chunkLengthMs - Service::overlapMs;
    const qint64 thousand = 999 * stride + Service::chunkLengthMs;
    EXPECT_EQ(Service::buildChunkPlan(std::nullopt, thousand).size(), 1000);
    EXPECT_EQ(errorCode([&] { Service::buildChunkPlan(std::nullopt, thousand + 1); }),
              u"TOO_MANY_TRANSCRIPTION_CHUNKS"_s);
    EXPECT_EQ(Service::formatSeconds(14'380'000), u"14380.000"_s);
}

class LongAudioSplitTest : public ::testing::Test
{
protected:
    void SetUp() override { FakeFfmpegEnvironment::get(); }
    FakeFfmpegScenario scenario;
};

TEST_F(LongAudioSplitTest, CutsFourHoursAndTenSecondsIntoTwoOverlappingChunks)
{
    const QStringList before = chunkFolders();
    QList<double> ratios;
    const PreparedChunkedTranscription prepared = scenario.run([&] {
        return Service::splitOpusFile(
            [&](double ratio) { ratios.append(ratio); }, u"long.wav"_s, 14'410.0,
            {.range = std::nullopt, .loadAudioConfig = defaultAudioConfig});
    });
    ASSERT_EQ(prepared.chunks.size(), 2);
    EXPECT_TRUE(prepared.directory.endsWith(u"-transcription-chunks"_s));
    EXPECT_TRUE(QFileInfo(prepared.directory).isDir());
    const QString first = prepared.directory + u"/chunk-0.opus"_s;
    const QString second = prepared.directory + u"/chunk-1.opus"_s;
    EXPECT_EQ(scenario.calls(),
              (QStringList{kPrefix +
                               u"-y -i long.wav -ss 0.000 -t 14400.000 -vn -ar 16000 -ac 1 "_s
                               u"-acodec libopus -b:a 32k "_s +
                               first,
                           kPrefix +
                               u"-y -i long.wav -ss 14380.000 -t 30.000 -vn -ar 16000 "_s
                               u"-ac 1 -acodec libopus -b:a 32k "_s +
                               second}));
    EXPECT_EQ(prepared.chunks[1].overlapEndMs, 14'400'000);
    ASSERT_FALSE(ratios.isEmpty());
    EXPECT_DOUBLE_EQ(ratios.last(), 1.0);

    testing::writeFile(first, "12345");
    const json::Object payload =
        prepared.chunks[0].toCreatePayload(u"p/transcripts/t/chunks/0.opus"_s);
    QStringList keys;
    for (const auto &entry : payload)
        keys.append(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
    EXPECT_EQ(keys,
              (QStringList{u"chunkIndex"_s, u"ossKey"_s, u"startMs"_s, u"endMs"_s,
                           u"overlapStartMs"_s, u"overlapEndMs"_s, u"durationMs"_s, u"bytes"_s}));
    EXPECT_EQ(payload.at("bytes").as_int64(), 5);
    EXPECT_EQ(payload.at("endMs").as_int64(), 14'400'000);

    testing::awaitTask(prepared.cleanup());
    EXPECT_FALSE(QFileInfo::exists(prepared.directory));
    EXPECT_EQ(chunkFolders(), before);
}

TEST_F(LongAudioSplitTest, NoDurationGivesAnEmptyFolderAndNoProgress)
{
    int reports = 0;
    const PreparedChunkedTranscription prepared = scenario.run([&] {
        return Service::splitOpusFile(
            [&](double) { ++reports; }, u"a.opus"_s, 0,
            {.range = std::nullopt, .loadAudioConfig = defaultAudioConfig});
    });
    EXPECT_TRUE(prepared.chunks.isEmpty());
    EXPECT_TRUE(QDir(prepared.directory).isEmpty());
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(scenario.calls().isEmpty());
    testing::awaitTask(prepared.cleanup());
}

TEST_F(LongAudioSplitTest, FailuresMapToCodesAndLeaveNoFolder)
{
    const QStringList before = chunkFolders();
    const struct
    {
        QByteArray stderrText;
        QString code;
        QString message;
    } cases[] = {
        {"av_interleaved_write_frame(): No space left on device\n", u"INSUFFICIENT_LOCAL_STORAGE"_s,
         u"本地存储空间不足"_s},
        {"Invalid data found when processing input\n", u"TRANSCRIPT_CHUNK_SPLIT_FAILED"_s,
         u"exit=1 (exit 0x1)"_s},
    };
    for (const auto &row : cases) {
        FakeFfmpegScenario failing;
        failing.script("stderr", row.stderrText);
        failing.script("exit", "1");
        QString code;
        QString message;
        try {
            failing.run([] {
                return Service::splitOpusFile(
                    {}, u"a.opus"_s, 20.0,
                    {.range = std::nullopt, .loadAudioConfig = defaultAudioConfig});
            });
        } catch (const LongAudioTranscriptionException &error) {
            code = error.code();
            message = error.message();
        }
        EXPECT_EQ(code, row.code);
        EXPECT_TRUE(message.startsWith(row.message)) << message.toStdString();
    }
    EXPECT_EQ(chunkFolders(), before);
}

TEST_F(LongAudioSplitTest, RealCutOfARangeReportsProgressAgainstTheRange)
{
    const QString program = QStandardPaths::findExecutable(u"ffmpeg"_s);
    if (program.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir media;
    const QString sine = media.filePath(u"sine.opus"_s);
    QProcess make;
    make.start(program,
               {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                u"-i"_s, u"sine=frequency=440:duration=10"_s, u"-c:a"_s, u"libopus"_s, sine});
    ASSERT_TRUE(make.waitForFinished(60'000) && make.exitCode() == 0);
    scenario.script("delegate", program.toUtf8());

    QList<double> ratios;
    const PreparedChunkedTranscription prepared = scenario.run([&] {
        return Service::splitOpusFile(
            [&](double ratio) { ratios.append(ratio); }, sine, 10.0,
            {.range = TranscriptionRange{2'000, 6'000}, .loadAudioConfig = defaultAudioConfig});
    });
    ASSERT_EQ(prepared.chunks.size(), 1);
    EXPECT_EQ(prepared.chunks[0].durationMs, 4'000);
    EXPECT_GT(prepared.chunks[0].bytes(), 0);
    ASSERT_FALSE(ratios.isEmpty());
    EXPECT_DOUBLE_EQ(ratios.last(), 1.0);
    for (double ratio : ratios)
        EXPECT_TRUE(ratio >= 0 && ratio <= 1.0);
    QProcess probe;
    probe.start(program, {u"-hide_banner"_s, u"-i"_s, prepared.chunks[0].file});
    ASSERT_TRUE(probe.waitForFinished(60'000));
    const QString listing = QString::fromUtf8(probe.readAllStandardError());
    EXPECT_TRUE(listing.contains(u"Duration: 00:00:04"_s) ||
                listing.contains(u"Duration: 00:00:03.9"_s))
        << listing.toStdString();
    testing::awaitTask(prepared.cleanup());
}

} // namespace
} // namespace velmo::long_audio_test
