#include "features/player/services/learning_defaults_sync.h"
#include "features/player/stores/stores_test_support.h"
#include "support/fake_clock.h"

#include <QStringList>

using namespace velmo;
using namespace velmo::testing;
using namespace std::chrono_literals;

namespace {

// The names of the fields of an uploaded patch, in order.
QStringList fieldNames(const json::Object &fields)
{
    QStringList names;
    for (const auto &field : fields)
        names.append(json::toQString(field.key()));
    return names;
}

// A sync between the recording user holder and a holder's state that the tests change.
class LearningDefaultsSyncTest : public ::testing::Test
{
protected:
    LearningDefaultsSyncTest()
    {
        sync = std::make_unique<LearningDefaultsSync>(
            [this] { return learningDefaultsPayload(loop, state); }, [] { return true; },
            [this](LearningDefaults defaults) { return apply(std::move(defaults)); }, user, clock);
    }

    // As the holder applies a server record: its values become the holder's, once released.
    QCoro::Task<void> apply(LearningDefaults defaults)
    {
        applied.append(defaults);
        while (holdApply)
            co_await applyReleased.wait();
        if (defaults.autoPlayWordPronunciation)
            state.autoPlayWordPronunciation = *defaults.autoPlayWordPronunciation;
    }
    void releaseApply()
    {
        holdApply = false;
        applyReleased.notifyAll();
    }

    // The server's record of a user whose defaults equal the device's.
    LearningDefaults matchingServerRecord() const
    {
        return LearningDefaults::fromJson(json::Value(learningDefaultsPayload(loop, state)));
    }

    FakeClock clock;
    RecordingUserSettings user;
    StoredLoopDefaults loop;
    LearningConfigState state;
    QList<LearningDefaults> applied;
    bool holdApply = false;
    AsyncEvent applyReleased;
    std::unique_ptr<LearningDefaultsSync> sync;
};

TEST_F(LearningDefaultsSyncTest, AccountWithoutDefaultsReceivesTheDevicesAfterTheDelay)
{
    sync->subscribe();
    user.signIn(QStringLiteral("u1"));
    clock.advance(799ms);
    EXPECT_TRUE(user.saves.isEmpty());
    clock.advance(1ms);
    ASSERT_EQ(user.saves.size(), 1);
    EXPECT_EQ(user.saves[0].policy, SavePolicy::localUntilSynced);
    EXPECT_EQ(fieldNames(user.saves[0].patch), QStringList{QStringLiteral("learningDefaults")});
    EXPECT_EQ(user.sentDefaults()[0], learningDefaultsPayload(loop, state));
    EXPECT_EQ(user.sentDefaults()[0].size(), 13u);
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(LearningDefaultsSyncTest, AChangeSendsItsWholeGroup)
{
    struct Case
    {
        const char *name;
        std::function<void(LearningConfigState &, StoredLoopDefaults &)> change;
        const char *sent;
    };
    const QList<Case> cases{
        {"a custom highlight colour goes as theme with the colour",
         [](LearningConfigState &s, StoredLoopDefaults &) {
             s.subtitleHighlightColor = SubtitleHighlightColor::fromName(QStringLiteral("#0a0b0c"));
         },
         R"({"subtitleHighlightColor":"theme","subtitleHighlightCustomColor":"#0A0B0C"})"},
        {"the default subtitle display mode goes with the older switch",
         [](LearningConfigState &s, StoredLoopDefaults &) {
             s.defaultSubtitleDisplayMode = LearningConfigSubtitleDisplayMode::clickToShow;
         },
         R"({"showSubtitle":false,"subtitleDisplayMode":"clickToShow"})"},
        {"chunk focus goes with the unchanged highlight mode",
         [](LearningConfigState &s, StoredLoopDefaults &) {
             s.sentenceHighlightMode = SentenceHighlightMode::chunkFocus;
         },
         R"({"sentenceHighlightMode":"focus","japaneseChunkFocus":true})"},
        {"a loop count goes alone",
         [](LearningConfigState &, StoredLoopDefaults &l) { l.fullLoopTargetCount = 3; },
         R"({"fullLoopTargetCount":3})"},
    };
    sync->subscribe();
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        state = LearningConfigState();
        loop = StoredLoopDefaults();
        user.saves.clear();
        user.signOut();
        user.signIn(QStringLiteral("u1"), matchingServerRecord());

        entry.change(state, loop);
        sync->scheduleServerSave();
        clock.advance(800ms);
        ASSERT_EQ(user.saves.size(), 1);
        EXPECT_EQ(jsonText(user.sentDefaults()[0]), QString::fromLatin1(entry.sent));
    }
}

TEST_F(LearningDefaultsSyncTest, ChangesCloserThanTheDelayMakeOneUpload)
{
    sync->subscribe();
    user.signIn(QStringLiteral("u1"), matchingServerRecord());
    state.skipHiddenContent = true;
    sync->scheduleServerSave();
    clock.advance(300ms);
    state.autoPlayWordPronunciation = false;
    sync->scheduleServerSave();
    clock.advance(300ms);
    loop.singleSentenceLoopIntervalSeconds = 2;
    sync->scheduleServerSave();
    clock.advance(799ms);
    EXPECT_TRUE(user.saves.isEmpty());
    clock.advance(1ms);
    ASSERT_EQ(user.saves.size(), 1);
    EXPECT_EQ(fieldNames(user.sentDefaults()[0]),
              (QStringList{QStringLiteral("singleSentenceLoopIntervalSeconds"),
                           QStringLiteral("autoPlayWordPronunciation"),
                           QStringLiteral("skipHiddenContent")}));
    clock.advance(5000ms);
    EXPECT_EQ(user.saves.size(), 1);
}

TEST_F(LearningDefaultsSyncTest, FailedUploadIsSentAgainWithTheNextChange)
{
    sync->subscribe();
    user.signIn(QStringLiteral("u1"), matchingServerRecord());
    user.answers = {SettingsSaveResult::failed, SettingsSaveResult::pending};
    state.skipHiddenContent = true;
    sync->scheduleServerSave();
    clock.advance(800ms);
    state.wordTapMode = WordTapMode::selection; // not a synced field
    state.autoPlayWordPronunciation = false;
    sync->scheduleServerSave();
    clock.advance(800ms);
    ASSERT_EQ(user.saves.size(), 2);
    EXPECT_EQ(fieldNames(user.sentDefaults()[1]),
              (QStringList{QStringLiteral("autoPlayWordPronunciation"),
                           QStringLiteral("skipHiddenContent")}));

    // Accepted this time: nothing is left over for the next upload.
    loop.fullLoopTargetCount = 2;
    sync->scheduleServerSave();
    clock.advance(800ms);
    ASSERT_EQ(user.saves.size(), 3);
    EXPECT_EQ(fieldNames(user.sentDefaults()[2]),
              QStringList{QStringLiteral("fullLoopTargetCount")});
}

TEST_F(LearningDefaultsSyncTest, DisposingSendsAScheduledChangeAtOnce)
{
    sync->subscribe();
    user.signIn(QStringLiteral("u1"), matchingServerRecord());
    state.skipHiddenContent = true;
    sync->scheduleServerSave();
    clock.advance(200ms);
    sync->dispose();
    sync.reset();
    ASSERT_EQ(user.saves.size(), 1);
    EXPECT_EQ(fieldNames(user.sentDefaults()[0]), QStringList{QStringLiteral("skipHiddenContent")});
    clock.advance(1000ms);
    EXPECT_EQ(user.saves.size(), 1);
}

TEST_F(LearningDefaultsSyncTest, ServerRecordIsTakenOncePerSignIn)
{
    LearningDefaults server = matchingServerRecord();
    server.autoPlayWordPronunciation = false;
    sync->subscribe();
    user.signIn(QStringLiteral("u1"), server);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0], server);
    EXPECT_FALSE(state.autoPlayWordPronunciation);

    // Later states of the same user, such as the echo of an upload, apply nothing.
    LearningDefaults echoed = server;
    echoed.skipHiddenContent = true;
    user.signIn(QStringLiteral("u1"), echoed);
    EXPECT_EQ(applied.size(), 1);
    clock.advance(1000ms);
    EXPECT_TRUE(user.saves.isEmpty());

    // Signing out forgets the user: a change is not uploaded, and the next sign-in applies
    // afresh.
    user.signOut();
    state.skipHiddenContent = true;
    sync->scheduleServerSave();
    clock.advance(1000ms);
    EXPECT_TRUE(user.saves.isEmpty());
    user.signIn(QStringLiteral("u1"), echoed);
    EXPECT_EQ(applied.size(), 2);
}

TEST_F(LearningDefaultsSyncTest, UploadWaitsForTheServerRecordToBeApplied)
{
    LearningDefaults server = matchingServerRecord();
    server.autoPlayWordPronunciation = false;
    holdApply = true;
    sync->subscribe();
    user.signIn(QStringLiteral("u1"), server);
    state.skipHiddenContent = true;
    sync->scheduleServerSave();
    clock.advance(800ms);
    EXPECT_TRUE(user.saves.isEmpty());

    // The applied server value is not taken for a change of the user's.
    releaseApply();
    ASSERT_TRUE(waitUntil([&] { return user.saves.size() == 1; }));
    EXPECT_EQ(fieldNames(user.sentDefaults()[0]), QStringList{QStringLiteral("skipHiddenContent")});
}

TEST_F(LearningDefaultsSyncTest, NothingHappensBeforeTheHolderHasLoaded)
{
    bool ready = false;
    LearningDefaultsSync early(
        [this] { return learningDefaultsPayload(loop, state); }, [&ready] { return ready; },
        [this](LearningDefaults defaults) { return apply(defaults); }, user, clock);
    user.signIn(QStringLiteral("u1"));
    early.subscribe();
    clock.advance(1000ms);
    EXPECT_TRUE(user.saves.isEmpty());
    ready = true;
    user.signIn(QStringLiteral("u2"));
    clock.advance(800ms);
    EXPECT_EQ(user.saves.size(), 1);
}

} // namespace
