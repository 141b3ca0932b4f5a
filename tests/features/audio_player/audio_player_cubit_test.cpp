// The background audio holder over the fallback media-session handler start-up uses, and over a
// full handler of the tests' own: restoring, following the handler's streams, and forwarding the
// user's commands.

#include "audio_player_test_support.h"

#include "support/await_task.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <chrono>

using namespace velmo;
using namespace std::chrono_literals;
using velmo::testing::AudioPlayerFixture;
using velmo::testing::awaitTask;
using velmo::testing::fullItem;
using velmo::testing::TestAudioHandler;
using velmo::testing::throughHandler;
using velmo::testing::waitUntil;

namespace {

// What an earlier run may have left: playing, at 5 s, at 1.5x, three queued items.
AudioPlayerState restoredQueueOfThree()
{
    AudioPlayerState state;
    state.isPlaying = true;
    state.position = 5s;
    state.rate = 1.5;
    state.queue = {fullItem(1), fullItem(2), fullItem(3)};
    state.currentMediaItem = fullItem(2);
    return state;
}

TEST(FallbackAudioHandler, IsReadyEmptyAndAcceptsEveryCommandWithoutEffect)
{
    const AudioServiceStart start = initAudioServiceIfConsented();
    EXPECT_EQ(
        start.logLine,
        QStringLiteral("AudioService unsupported on current platform, using fallback handler"));
    ASSERT_TRUE(start.handler);
    AudioHandler &handler = *start.handler;
    EXPECT_NE(qobject_cast<FallbackAudioHandler *>(&handler), nullptr);
    EXPECT_EQ(qobject_cast<AudioPlayerHandler *>(&handler), nullptr);
    EXPECT_EQ(handler.playbackState(),
              (AudioPlaybackState{AudioProcessingState::ready, false, 0us, 1.0}));
    EXPECT_TRUE(handler.queue().isEmpty());
    EXPECT_FALSE(handler.mediaItem());

    QSignalSpy playback(&handler, &AudioHandler::playbackStateChanged);
    QSignalSpy queue(&handler, &AudioHandler::queueChanged);
    QSignalSpy item(&handler, &AudioHandler::mediaItemChanged);
    awaitTask(handler.play());
    awaitTask(handler.pause());
    awaitTask(handler.removeQueueItem(fullItem(1).toHandlerItem()));
    awaitTask(handler.stop());
    EXPECT_EQ(playback.count() + queue.count() + item.count(), 0);
    EXPECT_EQ(handler.playbackState().processingState, AudioProcessingState::ready);
}

TEST_F(AudioPlayerFixture, BuildingWithTheFallbackPublishesTheInitialStateWhateverWasRestored)
{
    storeState(restoredQueueOfThree());
    AudioPlayerCubit &holder = create(*fallback);
    // Restored first; the handler's current values follow on the next turn.
    EXPECT_EQ(holder.state(), restoredQueueOfThree());

    QSignalSpy changes(&holder, &CubitBase::stateChanged);
    ASSERT_TRUE(waitUntil([&] { return holder.state() == AudioPlayerState{}; }))
        << holder.state().toString().toStdString();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(storedState(), AudioPlayerState{});
}

TEST_F(AudioPlayerFixture, ClearingARestoredQueueWithTheFallbackKeepsPlayingPositionAndRate)
{
    storeState(restoredQueueOfThree());
    AudioPlayerCubit &holder = create(*fallback);

    QSignalSpy changes(&holder, &CubitBase::stateChanged);
    awaitTask(holder.clearQueue());
    AudioPlayerState expected = restoredQueueOfThree();
    expected.queue.clear();
    expected.currentMediaItem.reset();
    EXPECT_EQ(holder.state(), expected);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(storedState(), expected);
}

TEST_F(AudioPlayerFixture, PlayingByIndexAndDeletingChangeNothingWithTheFallback)
{
    storeState(restoredQueueOfThree());
    AudioPlayerCubit &holder = create(*fallback);

    QSignalSpy changes(&holder, &CubitBase::stateChanged);
    awaitTask(holder.playQueueItemByIndex(1));
    awaitTask(holder.deleteQueueItem(fullItem(1)));
    awaitTask(holder.deleteQueueItems({fullItem(2), fullItem(3)}));
    EXPECT_EQ(holder.state(), restoredQueueOfThree());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(storedState(), restoredQueueOfThree());
}

TEST_F(AudioPlayerFixture, RestoresTheStoredNumbersAsTheirValues)
{
    store->write(AudioPlayerCubit::storageKey(), QByteArray(R"({"rate":2,"position":1500000})"));
    const AudioPlayerCubit &holder = create(*fallback);
    EXPECT_EQ(holder.state().rate, 2.0);
    EXPECT_EQ(holder.state().position, 1500ms);
}

TEST_F(AudioPlayerFixture, FollowsTheHandlersStreamsInOrderUntilClosed)
{
    player.publishPlaybackState({AudioProcessingState::ready, true, 3s, 1.25});
    player.publishQueue({fullItem(1).toHandlerItem(), fullItem(2).toHandlerItem()});
    player.publishMediaItem(fullItem(2).toHandlerItem());
    AudioPlayerCubit &holder = create(player);

    // The three current values arrive in subscription order, each over the state before it.
    QList<AudioPlayerState> published;
    QObject::connect(&holder, &CubitBase::stateChanged, &holder,
                     [&] { published.append(holder.state()); });
    ASSERT_TRUE(waitUntil([&] { return published.size() == 3; }));
    AudioPlayerState expected;
    expected.isPlaying = true;
    expected.position = 3s;
    expected.rate = 1.25;
    EXPECT_EQ(published[0], expected);
    expected.queue = {throughHandler(fullItem(1)), throughHandler(fullItem(2))};
    EXPECT_EQ(published[1], expected);
    expected.currentMediaItem = throughHandler(fullItem(2));
    EXPECT_EQ(published[2], expected);

    // Later values change only their own fields.
    player.publishPlaybackState({AudioProcessingState::buffering, false, 4s, 1.0});
    expected.isPlaying = false;
    expected.position = 4s;
    expected.rate = 1.0;
    EXPECT_EQ(holder.state(), expected);
    player.publishMediaItem(std::nullopt);
    expected.currentMediaItem.reset();
    EXPECT_EQ(holder.state(), expected);
    player.publishQueue({});
    expected.queue.clear();
    EXPECT_EQ(holder.state(), expected);
    EXPECT_EQ(storedState(), expected);

    holder.close();
    player.publishQueue({fullItem(5).toHandlerItem()});
    player.publishPlaybackState({AudioProcessingState::ready, true, 9s, 2.0});
    EXPECT_EQ(holder.state(), expected);
}

TEST_F(AudioPlayerFixture, ClosingBeforeTheFirstValuesKeepsTheRestoredState)
{
    storeState(restoredQueueOfThree());
    AudioPlayerCubit &holder = create(player);
    holder.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(holder.state(), restoredQueueOfThree());
}

TEST_F(AudioPlayerFixture, ForwardsCommandsAndTheirFailures)
{
    AudioPlayerCubit &holder = create(player);
    awaitTask(holder.play());
    awaitTask(holder.pause());
    awaitTask(holder.playQueueItemByIndex(2));
    awaitTask(holder.deleteQueueItem(fullItem(4)));
    EXPECT_EQ(player.log, (QStringList{QStringLiteral("play"), QStringLiteral("pause"),
                                       QStringLiteral("play index 2"),
                                       QStringLiteral("remove ") + fullItem(4).id,
                                       QStringLiteral("removed ") + fullItem(4).id}));
    ASSERT_EQ(player.removed.size(), 1);
    EXPECT_EQ(player.removed[0], fullItem(4).toHandlerItem());

    player.failPlay = true;
    EXPECT_THROW(awaitTask(holder.play()), std::runtime_error);
}

TEST_F(AudioPlayerFixture, DeletesItemsStrictlyOneAfterAnother)
{
    player.publishQueue(
        {fullItem(1).toHandlerItem(), fullItem(2).toHandlerItem(), fullItem(3).toHandlerItem()});
    AudioPlayerCubit &holder = create(player);
    ASSERT_TRUE(waitUntil([&] { return holder.state().queue.size() == 3; }));

    player.holding = true;
    QCoro::Task<void> deleting = holder.deleteQueueItems({fullItem(1), fullItem(3)});
    const QString first = fullItem(1).id;
    const QString third = fullItem(3).id;
    EXPECT_EQ(player.log, QStringList{QStringLiteral("remove ") + first});
    // The holder's queue follows the player's, not the request.
    EXPECT_EQ(holder.state().queue.size(), 3);

    player.release();
    ASSERT_TRUE(waitUntil([&] { return player.log.size() == 3; }));
    EXPECT_EQ(player.log,
              (QStringList{QStringLiteral("remove ") + first, QStringLiteral("removed ") + first,
                           QStringLiteral("remove ") + third}));
    EXPECT_EQ(holder.state().queue,
              QList<MyMediaItem>({throughHandler(fullItem(2)), throughHandler(fullItem(3))}));

    player.release();
    awaitTask(std::move(deleting));
    EXPECT_EQ(player.log.size(), 4);
    EXPECT_EQ(holder.state().queue, QList<MyMediaItem>{throughHandler(fullItem(2))});
}

struct ClearRow
{
    const char *name;
    bool answer;
    bool closeWhileWaiting;
    bool cleared;
};

TEST_F(AudioPlayerFixture, ClearsTheQueueOnlyWhenAFullHandlerAgreesWhileOpen)
{
    const ClearRow rows[] = {
        {"agreed", true, false, true},
        {"superseded", false, false, false},
        {"closed while waiting", true, true, false},
    };
    for (const ClearRow &row : rows) {
        SCOPED_TRACE(row.name);
        TestAudioHandler handler;
        handler.publishPlaybackState({AudioProcessingState::ready, true, 2s, 1.5});
        handler.publishQueue({fullItem(1).toHandlerItem()});
        handler.publishMediaItem(fullItem(1).toHandlerItem());
        AudioPlayerCubit &holder = create(handler);
        ASSERT_TRUE(waitUntil([&] { return holder.state().currentMediaItem.has_value(); }));
        const AudioPlayerState before = holder.state();

        handler.holding = true;
        handler.clearAnswer = row.answer;
        QCoro::Task<void> clearing = holder.clearQueue();
        EXPECT_EQ(handler.log, QStringList{QStringLiteral("clear")});
        if (row.closeWhileWaiting)
            holder.close();
        handler.release();
        awaitTask(std::move(clearing));

        AudioPlayerState expected = before;
        if (row.cleared) {
            expected.queue.clear();
            expected.currentMediaItem.reset();
        }
        EXPECT_EQ(holder.state(), expected);
        cubit.reset();
    }
}

} // namespace
