#include "features/player/services/fullscreen_subtitle_position_store.h"
#include "features/player/stores/stores_test_support.h"

using namespace velmo;
using namespace velmo::testing;

namespace {

ServerResponse transcriptAnswer(qint64 id)
{
    Transcript transcript;
    transcript.id = id;
    return ServerResponse::envelope(json::Value(transcript.toJson()));
}

QList<SubtitleMask> masksOfOrder(qint64 order)
{
    return {SubtitleMask{0.1, 0.2, 0.3, 0.4, order}};
}

class SubtitleMaskSettingsTest : public StoresFixture
{
protected:
    SubtitleMaskSettingsStore masks{storageGetter(), *transcripts};
};

TEST_F(SubtitleMaskSettingsTest, LookIsClampedOnReadingAndWrittenUnchanged)
{
    EXPECT_EQ(masks.load(), (StoredSubtitleMaskSettings{0.9, 3}));
    masks.saveOpacity(0.05);
    committed(masks.saveHiddenSubtitleBlurSigma(12));
    EXPECT_EQ(masks.load(), (StoredSubtitleMaskSettings{0.2, 8}));
    EXPECT_EQ(preferences->getDouble(QStringLiteral("learning_config_subtitle_mask_opacity")),
              0.05);
}

TEST_F(SubtitleMaskSettingsTest, MasksAreSentPerModeAndFailuresCarryTheServersMessage)
{
    server.on("PUT", "/transcript/7/subtitle-mask",
              {ServerResponse::envelope(nullptr), ServerResponse::envelope(nullptr),
               ServerResponse::json(400, json::Object{{"message", "mask limit"}}),
               ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}})});
    awaitTask(masks.saveMasks(masksOfOrder(1), SubtitleMaskMode::normal, 7));
    awaitTask(masks.saveMasks(masksOfOrder(2), SubtitleMaskMode::fullscreen, 7));
    const QList<RecordedRequest> sent = server.requestsTo("/transcript/7/subtitle-mask");
    ASSERT_EQ(sent.size(), 2);
    const QString mask =
        QStringLiteral(R"({"left":0.1,"bottom":0.2,"height":0.3,"width":0.4,"order":%1})");
    EXPECT_EQ(QString::fromUtf8(sent[0].body),
              QStringLiteral(R"({"masks":[%1]})").arg(mask.arg(1)));
    EXPECT_EQ(QString::fromUtf8(sent[1].body),
              QStringLiteral(R"({"mode":"fullscreen","masks":[%1]})").arg(mask.arg(2)));

    for (const char *message : {"mask limit", "FAILED_TO_SAVE_SUBTITLE_MASKS"}) {
        SCOPED_TRACE(message);
        try {
            awaitTask(masks.saveMasks(masksOfOrder(3), SubtitleMaskMode::normal, 7));
            ADD_FAILURE() << "the save did not fail";
        } catch (const PlainException &error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(message));
        }
    }
}

TEST_F(SubtitleMaskSettingsTest, MaskSwitchFailsWithoutATranscriptBack)
{
    server.on("PATCH", "/transcript/7",
              {transcriptAnswer(7), ServerResponse::json(500, json::Object{})});
    awaitTask(masks.saveShowSubtitleMask(true, 7));
    EXPECT_EQ(server.requestsTo("/transcript/7").constLast().jsonBody().at("showSubtitleMask"),
              json::Value(true));
    try {
        awaitTask(masks.saveShowSubtitleMask(false, 7));
        ADD_FAILURE() << "the save did not fail";
    } catch (const BadStateException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Failed to save subtitle mask switch"));
    }
}

// Saves of one transcript and mode never overlap: while the first is on its way, the second
// waits and the third takes its place, so two requests go, the second with the newest list.
TEST_F(SubtitleMaskSettingsTest, SavesOfOneModeGoOneAtATimeNewestWaitingListWins)
{
    server.on("PUT", "/transcript/7/subtitle-mask",
              {ServerResponse::held(ServerResponse::envelope(nullptr)),
               ServerResponse::json(400, json::Object{{"message", "second failed"}})});
    server.on("PUT", "/transcript/8/subtitle-mask", {ServerResponse::envelope(nullptr)});

    QList<std::optional<QString>> outcomes(3);
    const auto save = [&](int index, qint64 order) -> QCoro::Task<void> {
        try {
            co_await masks.saveMasks(masksOfOrder(order), SubtitleMaskMode::normal, 7);
            outcomes[index] = QStringLiteral("ok");
        } catch (const PlainException &error) {
            outcomes[index] = error.message();
        }
    };
    save(0, 1);
    ASSERT_TRUE(server.waitForRequests(1));
    save(1, 2);
    save(2, 3);
    // Another transcript is not held up.
    awaitTask(masks.saveMasks(masksOfOrder(9), SubtitleMaskMode::normal, 8));
    EXPECT_EQ(server.requestsTo("/transcript/7/subtitle-mask").size(), 1);

    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return outcomes[1] && outcomes[2]; }));
    const QList<RecordedRequest> sent = server.requestsTo("/transcript/7/subtitle-mask");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].jsonBody().at("masks").at(0).at("order"), json::Value(3));
    EXPECT_EQ(outcomes,
              (QList<std::optional<QString>>{QStringLiteral("ok"), QStringLiteral("second failed"),
                                             QStringLiteral("second failed")}));

    // Once idle, a save goes at once again.
    server.on("PUT", "/transcript/7/subtitle-mask", {ServerResponse::envelope(nullptr)});
    awaitTask(masks.saveMasks(masksOfOrder(4), SubtitleMaskMode::normal, 7));
    EXPECT_EQ(server.requestsTo("/transcript/7/subtitle-mask").size(), 3);
}

class FullscreenPositionTest : public StoresFixture
{
protected:
    FullscreenSubtitleScope scopeOf(std::optional<QString> userId, qint64 transcriptId = 9)
    {
        return {QStringLiteral("desktop-landscape"), transcriptId, std::move(userId)};
    }
    const QByteArray positionPath = "/transcript/9/fullscreen-subtitle-position/desktop-landscape";

    std::optional<QString> signedIn = QStringLiteral("u1");
    FullscreenSubtitlePositionStore positions{[this] { return signedIn; }, storageGetter(),
                                              *transcripts};
};

TEST_F(FullscreenPositionTest, StoredValuesAreClampedAndBadOnesReadAsNothing)
{
    const FullscreenSubtitleScope scope = scopeOf(QStringLiteral("u1"));
    const QString key = LearningConfigStorage::subtitlePositionKey(scope);
    struct Case
    {
        const char *stored;
        std::optional<FullscreenSubtitlePosition> read;
    };
    const Case cases[] = {
        {R"({"x": 2, "y": -3})", FullscreenSubtitlePosition{1, -1, false}},
        {R"({"x": 0.25, "y": 0.5, "pendingSync": true})",
         FullscreenSubtitlePosition{0.25, 0.5, true}},
        {R"({"x": "left", "y": 0})", std::nullopt},
        {R"({"y": 0})", std::nullopt},
        {R"({"x": 1e400, "y": 0})", std::nullopt},
        {R"([0.5, 0.5])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.stored);
        store(key, QString::fromLatin1(entry.stored));
        EXPECT_EQ(awaitTask(positions.loadLocal(scope)), entry.read);
    }
}

TEST_F(FullscreenPositionTest, OlderPositionMovesToTheScopeOnce)
{
    const QString legacyKey = QStringLiteral("transcript_fullscreen_subtitle_position_9");
    const FullscreenSubtitleScope scope = scopeOf(QStringLiteral("u1"));
    store(legacyKey, QStringLiteral("[0.5, 0.8]"));
    const FullscreenSubtitlePosition moved{0.5, 0.8, true};
    EXPECT_EQ(awaitTask(positions.loadLocal(scope)), moved);
    EXPECT_FALSE(preferences->containsKey(legacyKey));
    EXPECT_TRUE(preferences->containsKey(LearningConfigStorage::subtitlePositionKey(scope)));
    EXPECT_EQ(awaitTask(positions.loadLocal(scope)), moved);

    store(legacyKey, QStringLiteral("[0.5, \"x\"]"));
    EXPECT_EQ(awaitTask(positions.loadLocal(scopeOf(QStringLiteral("u1"), 10))), std::nullopt);
}

TEST_F(FullscreenPositionTest, KeysNameTheAccountAsAUriComponent)
{
    const FullscreenSubtitlePosition dropped{0.1, 0.2};
    committed(positions.saveLocal(scopeOf(std::nullopt), dropped));
    committed(positions.saveLocal(scopeOf(QStringLiteral("a/b:c")), dropped));
    EXPECT_EQ(preferences->getString(
                  QStringLiteral("fullscreen_subtitle_position_v2_local_9_desktop-landscape")),
              QStringLiteral(R"({"x":0.1,"y":0.2,"pendingSync":true})"));
    EXPECT_TRUE(preferences->containsKey(
        QStringLiteral("fullscreen_subtitle_position_v2_a%2Fb%3Ac_9_desktop-landscape")));
}

TEST_F(FullscreenPositionTest, OnlyTheSignedInAccountsPositionsReachTheServer)
{
    const FullscreenSubtitlePosition dropped{0.1, 0.2};
    for (const std::optional<QString> &owner :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("u2"))}) {
        const FullscreenSubtitleScope scope = scopeOf(owner);
        committed(positions.saveLocal(scope, dropped));
        EXPECT_EQ(awaitTask(positions.sync(scope)), (FullscreenSubtitlePosition{0.1, 0.2, true}));
    }
    signedIn.reset();
    EXPECT_EQ(awaitTask(positions.sync(scopeOf(QStringLiteral("u1")))), std::nullopt);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FullscreenPositionTest, DeviceWinsWithAnUnsentChangeServerWinsWithout)
{
    const FullscreenSubtitleScope scope = scopeOf(QStringLiteral("u1"));
    server.on("PUT", positionPath,
              {ServerResponse::json(500, json::Object{}), ServerResponse::envelope(nullptr)});
    server.on("GET", positionPath,
              {ServerResponse::envelope(json::Object{{"x", -0.5}, {"y", 0.25}}),
               ServerResponse::json(500, json::Object{})});

    committed(positions.saveLocal(scope, {0.1, 0.2}));
    // A failed send keeps the position pending for the next sync.
    EXPECT_EQ(awaitTask(positions.sync(scope)), (FullscreenSubtitlePosition{0.1, 0.2, true}));
    EXPECT_EQ(awaitTask(positions.sync(scope)), (FullscreenSubtitlePosition{0.1, 0.2, false}));
    EXPECT_EQ(server.requestsTo(positionPath).constLast().body,
              QByteArray(R"({"accountId":"u1","x":0.1,"y":0.2})"));

    EXPECT_EQ(awaitTask(positions.sync(scope)), (FullscreenSubtitlePosition{-0.5, 0.25, false}));
    // A failed load keeps what is stored.
    EXPECT_EQ(awaitTask(positions.sync(scope)), (FullscreenSubtitlePosition{-0.5, 0.25, false}));
    EXPECT_EQ(server.requestsTo(positionPath).size(), 4);
}

TEST_F(FullscreenPositionTest, DragDuringASyncStaysPendingForTheNext)
{
    const FullscreenSubtitleScope scope = scopeOf(QStringLiteral("u1"));
    server.on(
        "GET", positionPath,
        {ServerResponse::held(ServerResponse::envelope(json::Object{{"x", -0.5}, {"y", 0.25}}))});
    server.on("PUT", positionPath, {ServerResponse::envelope(nullptr)});

    std::optional<std::optional<FullscreenSubtitlePosition>> synced;
    const auto run = [&]() -> QCoro::Task<void> { synced = co_await positions.sync(scope); };
    run();
    ASSERT_TRUE(server.waitForRequests(1));
    committed(positions.saveLocal(scope, {0.3, 0.4}));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return synced.has_value(); }));
    EXPECT_EQ(*synced, (FullscreenSubtitlePosition{0.3, 0.4, true}));

    EXPECT_EQ(awaitTask(positions.sync(scope)), (FullscreenSubtitlePosition{0.3, 0.4, false}));
    EXPECT_EQ(server.requestsTo(positionPath).constLast().method, QByteArray("PUT"));
}

TEST(FullscreenSubtitleProfileTest, DeviceClassAndShape)
{
    struct Case
    {
        TargetPlatform platform;
        QSizeF size;
        const char *profile;
    };
    const Case cases[] = {
        {TargetPlatform::windows, {1280, 720}, "desktop-landscape"},
        {TargetPlatform::windows, {500, 900}, "desktop-portrait"},
        {TargetPlatform::linuxDesktop, {800, 800}, "desktop-portrait"},
        {TargetPlatform::macOS, {1440, 900}, "desktop-landscape"},
        {TargetPlatform::iOS, {600, 900}, "tablet-portrait"},
        {TargetPlatform::android, {599, 900}, "mobile-portrait"},
        {TargetPlatform::android, {900, 599}, "mobile-landscape"},
        {TargetPlatform::iOS, {1024, 768}, "tablet-landscape"},
    };
    for (const Case &entry : cases) {
        EXPECT_EQ(fullscreenSubtitleProfile(entry.platform, entry.size),
                  QString::fromLatin1(entry.profile))
            << entry.size.width() << 'x' << entry.size.height();
    }
}

class DisplayOverrideTest : public StoresFixture
{
protected:
    TranscriptDisplayOverrideStore overrides{storageGetter()};
    const QString key7 = QStringLiteral("learning_config_transcript_display_override_7");
};

TEST_F(DisplayOverrideTest, OnlyAnObjectWithAModeReadsAsAnOverride)
{
    struct Case
    {
        const char *stored;
        std::optional<TranscriptDisplayOverride> read;
    };
    const Case cases[] = {
        {R"({"subtitleDisplayMode": "none"})", TranscriptDisplayOverride{QStringLiteral("none")}},
        {R"({"subtitleDisplayMode": null, "translateDisplayMode": "clickToShow"})",
         TranscriptDisplayOverride{std::nullopt, QStringLiteral("clickToShow")}},
        {"{}", std::nullopt},
        {"[]", std::nullopt},
        {R"({"subtitleDisplayMode": 3})", std::nullopt},
        {"not json", std::nullopt},
    };
    EXPECT_EQ(overrides.load(7), std::nullopt);
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.stored);
        store(key7, QString::fromLatin1(entry.stored));
        EXPECT_EQ(overrides.load(7), entry.read);
    }
}

TEST_F(DisplayOverrideTest, OverrideEqualToTheDefaultsRemovesTheKey)
{
    const QString show = QStringLiteral("show");
    const QString none = QStringLiteral("none");
    committed(overrides.save(7, displayOverrideAgainstDefaults(none, show, show, show)));
    EXPECT_EQ(preferences->getString(key7), QStringLiteral(R"({"subtitleDisplayMode":"none"})"));
    EXPECT_EQ(overrides.load(7), TranscriptDisplayOverride{none});

    committed(overrides.save(7, displayOverrideAgainstDefaults(show, show, show, show)));
    EXPECT_FALSE(preferences->containsKey(key7));
}

TEST_F(DisplayOverrideTest, ClearAllRemovesEveryTranscriptsOverrideOnly)
{
    const TranscriptDisplayOverride hidden{QStringLiteral("none")};
    overrides.save(7, hidden);
    overrides.save(8, hidden);
    store(QStringLiteral("learning_config_transcript_loop_snapshot_7"), QStringLiteral("{}"));
    awaitTask(overrides.clearAll());
    EXPECT_EQ(preferences->keys(),
              QStringList{QStringLiteral("learning_config_transcript_loop_snapshot_7")});

    overrides.save(7, hidden);
    committed(overrides.clear(7));
    EXPECT_FALSE(preferences->containsKey(key7));
}

} // namespace
