// The transcription audio settings: gains, limiter, filters and bit rates from the settings, and
// the loudness measurement over the stand-in ffmpeg.

#include "core/services/transcription_audio_config_service.h"
#include "fake_ffmpeg.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velmo {
namespace {

using Service = TranscriptionAudioConfigService;

TEST(TranscriptionAudioSettings, GainFromMeasuredLoudness)
{
    const TranscriptionAudioConfig config;
    const struct
    {
        std::optional<double> measured;
        double gain;
    } cases[] = {
        {-23.0, 9.0},  {-5.0, -9.0},  {-14.3, 0.0},        {-45.0, 24.0}, {-60.0, 0.0},
        {-50.0, 24.0}, {-50.01, 0.0}, {std::nullopt, 0.0}, {-14.5, 0.5},  {-16.125, 2.13},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Service::computeLoudnessGainDb(c.measured, config), c.gain)
            << c.measured.value_or(0);
}

TEST(TranscriptionAudioSettings, FiltersLimiterAndBitRate)
{
    TranscriptionAudioConfig config;
    EXPECT_EQ(Service::buildFfmpegChannelArguments(config, 9.0),
              (QStringList{u"-af"_s,
                           u"aformat=channel_layouts=mono,volume=9.00dB,alimiter=limit=0.8414:"
                           u"level=false:latency=true"_s,
                           u"-ac"_s, u"1"_s}));
    EXPECT_EQ(Service::buildFfmpegChannelArguments(config, 0.0),
              (QStringList{u"-af"_s, u"aformat=channel_layouts=mono"_s, u"-ac"_s, u"1"_s}));
    config.channelMixMode = TranscriptionAudioChannelMixMode::rightOnly;
    EXPECT_EQ(Service::buildFfmpegChannelArguments(config, -2.5)[1],
              u"pan=mono|c0=c1,volume=-2.50dB,alimiter=limit=0.8414:level=false:latency=true"_s);
    EXPECT_EQ(Service::buildLoudnessMeasureFilter(TranscriptionAudioChannelMixMode::leftOnly),
              u"pan=mono|c0=c0,ebur128"_s);

    EXPECT_EQ(Service::limiterFilter(3.0), u"alimiter=limit=1.0000:level=false:latency=true"_s);
    EXPECT_EQ(Service::limiterFilter(-24.1), u"alimiter=limit=0.0625:level=false:latency=true"_s);

    EXPECT_EQ(Service::bitrateArguments(TranscriptionAudioConfig{}),
              (QStringList{u"-b:a"_s, u"32k"_s}));
    const TranscriptionAudioConfig read = TranscriptionAudioConfig::fromJson(
        json::Object{{"opusBitrateKbps", 48.9}, {"channelMixMode", "LEFT_ONLY"}});
    EXPECT_EQ(Service::bitrateArguments(read), (QStringList{u"-b:a"_s, u"48k"_s}));
    EXPECT_EQ(read.channelMixMode, TranscriptionAudioChannelMixMode::monoDownmix);
}

TEST(TranscriptionAudioSettings, SummaryIsReadFromTheLastOne)
{
    EXPECT_EQ(
        Service::parseEbur128Summary(u"Summary:  I: -30.0 LUFS ... Summary: I:  -23.5 LUFS"_s),
        -23.5);
    EXPECT_EQ(Service::parseEbur128Summary(u"I: -23.5 LUFS without a summary"_s), std::nullopt);
    EXPECT_EQ(Service::parseEbur128Summary(u"Summary: I: -. LUFS"_s), std::nullopt);
}

class LoudnessMeasureTest : public ::testing::Test
{
protected:
    void SetUp() override { testing::FakeFfmpegEnvironment::get(); }
    testing::FakeFfmpegScenario scenario;
};

TEST_F(LoudnessMeasureTest, MeasuresFromTheLastSummaryAndIgnoresAThrowingProgressCallback)
{
    scenario.script("stdout", "out_time=00:00:01.000000\nout_time=00:00:02.000000\n");
    scenario.script("stderr",
                    "[Parsed_ebur128_1] Summary:\n  Integrated loudness:\n    I: -40.0 LUFS\n"
                    "[Parsed_ebur128_1] Summary:\n  Integrated loudness:\n    I: -23.0 LUFS\n");
    int calls = 0;
    const double gain = scenario.run([&] {
        return Service::measureLoudnessGainDb(TranscriptionAudioConfig{}, {u"-i"_s, u"in.wav"_s},
                                              [&calls](qint64) {
                                                  ++calls;
                                                  throw std::runtime_error("display gone");
                                              });
    });
    EXPECT_DOUBLE_EQ(gain, 9.0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(scenario.calls(),
              QStringList{u"-hide_banner -nostdin -y -nostats -loglevel info -progress pipe:1 -i "
                          u"in.wav -vn -af aformat=channel_layouts=mono,ebur128 -f null -"_s});
}

TEST_F(LoudnessMeasureTest, AFailedRunOrNoSummaryGivesNoGain)
{
    scenario.script("stderr", "Summary: I: -23.0 LUFS\n");
    scenario.script("exit", "1");
    EXPECT_DOUBLE_EQ(scenario.run([] {
        return Service::measureLoudnessGainDb(TranscriptionAudioConfig{}, {u"-i"_s, u"in.wav"_s});
    }),
                     0.0);
    scenario.script("exit", "0");
    scenario.script("stderr", "no meter here\n");
    EXPECT_DOUBLE_EQ(scenario.run([] {
        return Service::measureLoudnessGainDb(TranscriptionAudioConfig{}, {u"-i"_s, u"in.wav"_s});
    }),
                     0.0);
}

} // namespace
} // namespace velmo
