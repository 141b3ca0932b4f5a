// The silent keep-alive of a loop pause on the real engine, without an audio device.

#include "features/player/play_loop/loop_interval_audio_keep_alive.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/wait_until.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace velmo::testing {
namespace {

LoopIntervalAudioKeepAlive::PlayerFactory silentEngine(int *made = nullptr)
{
    return [made] {
        if (made)
            ++*made;
        MpvPlayerOptions options;
        options.audioOutput = QStringLiteral("null");
        options.videoOutput = false;
        return std::make_unique<MpvPlayer>(options);
    };
}

TEST(KeepAliveTest, TheSilentWavIsHalfASecondOfMonoPcmAt8000Hz)
{
    const QByteArray wav = LoopIntervalAudioKeepAlive::silentWav();
    ASSERT_EQ(wav.size(), 8044);
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    EXPECT_EQ(wav.mid(0, 4), QByteArray("RIFF"));
    EXPECT_EQ(u32(4), 8036u);
    EXPECT_EQ(wav.mid(8, 4), QByteArray("WAVE"));
    EXPECT_EQ(wav.mid(12, 4), QByteArray("fmt "));
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u);
    EXPECT_EQ(u16(22), 1u);
    EXPECT_EQ(u32(24), 8000u);
    EXPECT_EQ(u32(28), 16000u);
    EXPECT_EQ(u16(32), 2u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(u32(40), 8000u);
    EXPECT_EQ(wav.mid(44), QByteArray(8000, '\0'));
}

TEST(KeepAliveTest, StartStopAndStartAgainResumesWithoutOpeningAgain)
{
    int made = 0;
    LoopIntervalAudioKeepAlive keepAlive(silentEngine(&made));
    awaitTask(keepAlive.start(), 20000);
    ASSERT_TRUE(keepAlive.isPrepared());
    EXPECT_TRUE(keepAlive.isRunning());
    ASSERT_NE(keepAlive.player(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return keepAlive.player()->playing(); }, 10000));
    EXPECT_EQ(keepAlive.player()->volume(), 0.0);
    // A second start while running changes nothing.
    awaitTask(keepAlive.start(), 20000);

    awaitTask(keepAlive.stop(), 20000);
    EXPECT_FALSE(keepAlive.isRunning());
    EXPECT_TRUE(waitUntil([&] { return !keepAlive.player()->playing(); }, 10000));

    awaitTask(keepAlive.start(), 20000);
    EXPECT_TRUE(waitUntil([&] { return keepAlive.player()->playing(); }, 10000));
    EXPECT_EQ(keepAlive.openCount(), 1);
    EXPECT_EQ(made, 1);

    awaitTask(keepAlive.dispose(), 20000);
    EXPECT_EQ(keepAlive.player(), nullptr);
    EXPECT_FALSE(keepAlive.isPrepared());
}

TEST(KeepAliveTest, AStopDuringTheFirstStartLeavesItUnpreparedAndTheNextStartOpensAgain)
{
    LoopIntervalAudioKeepAlive keepAlive(silentEngine());
    QCoro::Task<void> first = keepAlive.start();
    // The start waits on the engine.
    awaitTask(keepAlive.stop(), 20000);
    awaitTask(std::move(first), 20000);
    EXPECT_FALSE(keepAlive.isPrepared());
    EXPECT_FALSE(keepAlive.isRunning());

    awaitTask(keepAlive.start(), 20000);
    EXPECT_TRUE(keepAlive.isPrepared());
    EXPECT_EQ(keepAlive.openCount(), 1);
}

TEST(KeepAliveTest, EngineFailuresAreLoggedAndTheNextStartTriesAgain)
{
    LogCapture log;
    int attempts = 0;
    LoopIntervalAudioKeepAlive keepAlive([&attempts]() -> std::unique_ptr<MpvPlayer> {
        ++attempts;
        throw MpvError(QStringLiteral("create"), QStringLiteral("no engine"));
    });
    awaitTask(keepAlive.start(), 5000);
    EXPECT_FALSE(keepAlive.isRunning());
    EXPECT_TRUE(
        log.contains(QStringLiteral("loop interval keep-alive start failed: create: no engine")));
    awaitTask(keepAlive.start(), 5000);
    EXPECT_EQ(attempts, 2);
    // Stopping and disposing without a player do nothing.
    awaitTask(keepAlive.stop(), 5000);
    awaitTask(keepAlive.dispose(), 5000);
}

} // namespace
} // namespace velmo::testing
