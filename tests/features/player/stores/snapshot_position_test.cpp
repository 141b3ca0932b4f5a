#include "features/player/services/last_position_saver.h"
#include "features/player/services/transcript_loop_snapshot_store.h"
#include "features/player/stores/stores_test_support.h"

using namespace velmo;
using namespace velmo::testing;
using namespace std::chrono_literals;

namespace {

TranscriptLoopSnapshot loopAt(qint64 sentenceIndex)
{
    TranscriptLoopSnapshot snapshot;
    snapshot.playLoopMode = QStringLiteral("singleSentence");
    snapshot.currentSentenceIndex = sentenceIndex;
    return snapshot;
}

class LoopSnapshotTest : public StoresFixture
{
protected:
    LoopSnapshotTest()
    {
        server.setFallback([](const RecordedRequest &) { return transcriptAnswer(); });
    }

    static ServerResponse transcriptAnswer()
    {
        return ServerResponse::envelope(json::Value(Transcript{}.toJson()));
    }
    static QString snapshotKey(qint64 transcriptId)
    {
        return QStringLiteral("learning_config_transcript_loop_snapshot_%1").arg(transcriptId);
    }
    // The learnConfig of each transcript update, as "<id> <learnConfig>".
    QStringList sentConfigs() const
    {
        QStringList sent;
        for (const RecordedRequest &request : server.requests()) {
            sent.append(QString::fromUtf8(request.path()).section(u'/', -1) + u' ' +
                        jsonText(request.jsonBody().at("learnConfig")));
        }
        return sent;
    }

    std::optional<TranscriptLoopSnapshot> current = loopAt(4);
    TranscriptLoopSnapshotStore snapshots{[this] { return current; }, storageGetter(), *transcripts,
                                          clock};
};

TEST_F(LoopSnapshotTest, ChangesCloseTogetherMakeOneWriteAfterTheLast)
{
    snapshots.scheduleSave();
    EXPECT_EQ(clock.pendingTimers(), 0) << "nothing is saved without a transcript";
    snapshots.setCurrentTranscriptId(7);
    snapshots.scheduleSave();
    clock.advance(200ms);
    snapshots.scheduleSave();
    clock.advance(200ms);
    current = loopAt(5);
    snapshots.scheduleSave();
    clock.advance(499ms);
    EXPECT_FALSE(preferences->containsKey(snapshotKey(7)));
    clock.advance(1ms);
    EXPECT_EQ(snapshots.loadLocalSnapshot(7), loopAt(5));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(sentConfigs(), QStringList{QStringLiteral("7 ") + jsonText(loopAt(5).toJson())});
}

TEST_F(LoopSnapshotTest, WaitingTranscriptTakesItsNewestSnapshotOneSyncAtATime)
{
    server.on("PATCH", "/transcript/3", {ServerResponse::held(transcriptAnswer())});
    server.on("PATCH", "/transcript/5", {ServerResponse::json(500, json::Object{})});
    snapshots.setCurrentTranscriptId(3);
    awaitTask(snapshots.saveNow());
    ASSERT_TRUE(server.waitForRequests(1));

    snapshots.setCurrentTranscriptId(7);
    awaitTask(snapshots.saveNow());
    snapshots.setCurrentTranscriptId(5);
    awaitTask(snapshots.saveNow());
    snapshots.setCurrentTranscriptId(7);
    current = loopAt(9);
    awaitTask(snapshots.saveNow());
    EXPECT_EQ(server.requests().size(), 1);

    server.releaseHeld();
    ASSERT_TRUE(server.waitForRequests(3));
    // The failed sync of 5 is dropped; its local copy stays.
    EXPECT_EQ(sentConfigs(), (QStringList{QStringLiteral("3 ") + jsonText(loopAt(4).toJson()),
                                          QStringLiteral("7 ") + jsonText(loopAt(9).toJson()),
                                          QStringLiteral("5 ") + jsonText(loopAt(4).toJson())}));
    EXPECT_EQ(snapshots.loadLocalSnapshot(5), loopAt(4));

    // The drain ended: a new save is sent at once.
    snapshots.setCurrentTranscriptId(3);
    awaitTask(snapshots.saveNow());
    EXPECT_TRUE(server.waitForRequests(4));
}

TEST_F(LoopSnapshotTest, ClearingRemovesTheLocalCopyAndSendsNull)
{
    store(snapshotKey(3), QStringLiteral("{}"));
    store(snapshotKey(7), QStringLiteral("{}"));
    store(snapshotKey(7) + QStringLiteral("x"), QStringLiteral("{}"));
    store(QStringLiteral("learning_config_play_speed"), 1.5);
    snapshots.setCurrentTranscriptId(7);
    snapshots.scheduleSave();
    awaitTask(snapshots.clearAll());
    EXPECT_EQ(preferences->keys(), QStringList{QStringLiteral("learning_config_play_speed")});
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(sentConfigs(), (QStringList{QStringLiteral("3 null"), QStringLiteral("7 null")}));
    clock.advance(1000ms);
    EXPECT_FALSE(preferences->containsKey(snapshotKey(7))) << "the scheduled save was dropped";

    awaitTask(snapshots.saveNow());
    // The save's sync goes out first; a clear queued before it left would replace it.
    ASSERT_TRUE(server.waitForRequests(3));
    snapshots.scheduleSave();
    awaitTask(snapshots.clearCurrent());
    EXPECT_FALSE(preferences->containsKey(snapshotKey(7)));
    ASSERT_TRUE(server.waitForRequests(4));
    EXPECT_EQ(sentConfigs().constLast(), QStringLiteral("7 null"));
    clock.advance(1000ms);
    EXPECT_FALSE(preferences->containsKey(snapshotKey(7)));
}

TEST_F(LoopSnapshotTest, FlushSavesOnlyAScheduledChange)
{
    snapshots.setCurrentTranscriptId(7);
    awaitTask(snapshots.flushPendingSave());
    EXPECT_FALSE(preferences->containsKey(snapshotKey(7)));
    snapshots.scheduleSave();
    awaitTask(snapshots.flushPendingSave());
    EXPECT_EQ(snapshots.loadLocalSnapshot(7), loopAt(4));

    current.reset();
    committed(preferences->remove(snapshotKey(7)));
    awaitTask(snapshots.saveNow());
    EXPECT_FALSE(preferences->containsKey(snapshotKey(7))) << "nothing worth keeping";
}

TEST_F(LoopSnapshotTest, OnlyAStoredObjectWithALoopModeReadsAsASnapshot)
{
    struct Case
    {
        const char *stored;
        std::optional<TranscriptLoopSnapshot> read;
    };
    TranscriptLoopSnapshot minimal;
    minimal.playLoopMode = QStringLiteral("full");
    const Case cases[] = {
        {R"({"playLoopMode": "full"})", minimal},
        {"[]", std::nullopt},
        {"{}", std::nullopt},
        {R"({"playLoopMode": "full", "currentSentenceIndex": "x"})", std::nullopt},
        {"{broken", std::nullopt},
    };
    EXPECT_EQ(snapshots.loadLocalSnapshot(7), std::nullopt);
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.stored);
        store(snapshotKey(7), QString::fromLatin1(entry.stored));
        EXPECT_EQ(snapshots.loadLocalSnapshot(7), entry.read);
    }
}

class LastPositionTest : public StoresFixture
{
protected:
    std::optional<qint64> stored(const QString &mediaId) const
    {
        return VideoStorage(*preferences).getLastPosition(mediaId);
    }
    LastPositionSaver saver{[this] { return VideoStorage(*preferences); }, clock};
};

TEST_F(LastPositionTest, AChangingPositionIsWrittenOnceAnInterval)
{
    const QString media = QStringLiteral("42");
    saver.scheduleSave(10, media);
    clock.advance(1000ms);
    saver.scheduleSave(11, media);
    clock.advance(999ms);
    EXPECT_EQ(stored(media), std::nullopt);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return stored(media) == 11; }));

    // The same seconds again write nothing.
    committed(preferences->remove(QStringLiteral("video_last_position:42")));
    saver.scheduleSave(11, media);
    EXPECT_EQ(clock.pendingTimers(), 0);
    awaitTask(saver.flush());
    EXPECT_EQ(stored(media), std::nullopt);

    // Until they are forgotten.
    awaitTask(saver.flushAndReset());
    saver.scheduleSave(11, media);
    awaitTask(saver.flush());
    EXPECT_EQ(stored(media), 11);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(LastPositionRulesTest, TheLastTwoSecondsOfTheMediaKeepZero)
{
    struct Case
    {
        std::chrono::microseconds duration;
        qint64 seconds;
        bool atEnd;
    };
    const Case cases[] = {
        {600s, 598, true}, {600s, 597, false}, {600s, 600, true},
        {0s, 598, false},  {600s, 0, false},   {std::chrono::microseconds(2'500'000), 1, true},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.seconds);
        EXPECT_EQ(isLastPositionAtMediaEnd(entry.duration, entry.seconds), entry.atEnd);
        EXPECT_EQ(persistableLastPositionSeconds(entry.duration, entry.seconds),
                  entry.atEnd ? 0 : entry.seconds);
    }
}

} // namespace
