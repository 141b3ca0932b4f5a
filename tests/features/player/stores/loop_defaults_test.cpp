#include "features/player/stores/stores_test_support.h"

using namespace velmo;
using namespace velmo::testing;

namespace {

class LoopDefaultsTest : public StoresFixture
{
protected:
    LoopDefaultsStore loopDefaults{storageGetter()};
};

TEST_F(LoopDefaultsTest, OnlyTheThreeStartingModesAreDefaults)
{
    const QString key = QStringLiteral("learning_config_default_play_loop_mode");
    EXPECT_EQ(loopDefaults.load(), StoredLoopDefaults{});
    for (const char *stored : {"abLoop", "segment", "shuffle"}) {
        SCOPED_TRACE(stored);
        store(key, QString::fromLatin1(stored));
        EXPECT_EQ(loopDefaults.load().playLoopModeName, QStringLiteral("none"));
        committed(loopDefaults.saveDefaultPlayLoopMode(QString::fromLatin1(stored)));
        EXPECT_EQ(preferences->getString(key), QStringLiteral("none"));
    }
    committed(loopDefaults.saveDefaultPlayLoopMode(QStringLiteral("singleSentence")));
    committed(loopDefaults.saveDefaultSingleSentenceLoopTargetCount(3));
    committed(loopDefaults.saveDefaultSingleSentenceLoopIntervalSeconds(2));
    committed(loopDefaults.saveDefaultFullLoopTargetCount(5));
    const StoredLoopDefaults saved{QStringLiteral("singleSentence"), 3, 2, 5};
    EXPECT_EQ(loopDefaults.load(), saved);

    committed(loopDefaults.saveDefaultFullLoopTargetCount(std::nullopt));
    EXPECT_EQ(loopDefaults.load(), saved.copyWith({.fullLoopTargetCount = absent}));
}

TEST(StoredLoopDefaultsTest, CopyClearsOnlyACountGivenAsAbsent)
{
    const StoredLoopDefaults defaults{QStringLiteral("full"), 3, 2, 5};
    EXPECT_EQ(defaults.copyWith({}), defaults);
    EXPECT_EQ(defaults.copyWith({.singleSentenceLoopTargetCount = absent}),
              (StoredLoopDefaults{QStringLiteral("full"), std::nullopt, 2, 5}));
    EXPECT_EQ(defaults.copyWith({.playLoopModeName = QStringLiteral("none"),
                                 .singleSentenceLoopIntervalSeconds = 4,
                                 .fullLoopTargetCount = 7}),
              (StoredLoopDefaults{QStringLiteral("none"), 3, 4, 7}));
}

// What the local preferences hold of the merged fields after a merge.
struct StoredAfterMerge
{
    StoredLoopDefaults loop;
    QString subtitleDisplayMode;
    QString translateDisplayMode;
    bool autoPlayWordPronunciation = true;
    bool skipHiddenContent = false;

    bool operator==(const StoredAfterMerge &) const = default;
    friend void PrintTo(const StoredAfterMerge &stored, std::ostream *out)
    {
        *out << stored.loop.toString().toStdString() << ' '
             << stored.subtitleDisplayMode.toStdString() << ' '
             << stored.translateDisplayMode.toStdString() << ' ' << stored.autoPlayWordPronunciation
             << ' ' << stored.skipHiddenContent;
    }
};

TEST_F(LoopDefaultsTest, ServerDefaultsMergeFieldByField)
{
    // Before every case: a "full" loop of 5 passes, 3 plays a sentence 4 s apart, subtitles
    // hidden until tapped, the rest at the defaults.
    const StoredLoopDefaults before{QStringLiteral("full"), 3, 4, 5};
    const StoredAfterMerge untouched{before, QStringLiteral("clickToShow"), QStringLiteral("show"),
                                     true, false};
    struct Case
    {
        const char *name;
        const char *server;
        AppliedLearningDefaults applied;
        StoredAfterMerge stored;
    };
    const auto loopWith = [&](StoredLoopDefaultsChanges changes) {
        return before.copyWith(changes);
    };
    const auto storedWith = [&](StoredLoopDefaults loop) {
        StoredAfterMerge stored = untouched;
        stored.loop = loop;
        return stored;
    };
    const Case cases[] = {
        {"a mode that cannot be a default changes nothing",
         R"({"playLoopMode": "segment"})",
         {before},
         untouched},
        {"an unknown mode stores none",
         R"({"playLoopMode": "shuffle"})",
         {loopWith({.playLoopModeName = QStringLiteral("none")})},
         storedWith(loopWith({.playLoopModeName = QStringLiteral("none")}))},
        {"a null mode removes the stored one",
         R"({"playLoopMode": null})",
         {loopWith({.playLoopModeName = QStringLiteral("none")})},
         storedWith(loopWith({.playLoopModeName = QStringLiteral("none")}))},
        {"a starting mode is stored",
         R"({"playLoopMode": "singleSentence"})",
         {loopWith({.playLoopModeName = QStringLiteral("singleSentence")})},
         storedWith(loopWith({.playLoopModeName = QStringLiteral("singleSentence")}))},
        {"a null interval changes nothing",
         R"({"singleSentenceLoopIntervalSeconds": null})",
         {before},
         untouched},
        {"null counts clear both",
         R"({"singleSentenceLoopTargetCount": null, "fullLoopTargetCount": null})",
         {loopWith({.singleSentenceLoopTargetCount = absent, .fullLoopTargetCount = absent})},
         storedWith(
             loopWith({.singleSentenceLoopTargetCount = absent, .fullLoopTargetCount = absent}))},
        {"counts and interval are stored",
         R"({"singleSentenceLoopTargetCount": 2, "singleSentenceLoopIntervalSeconds": 0,
             "fullLoopTargetCount": 9})",
         {loopWith({.singleSentenceLoopTargetCount = 2,
                    .singleSentenceLoopIntervalSeconds = 0,
                    .fullLoopTargetCount = 9})},
         storedWith(loopWith({.singleSentenceLoopTargetCount = 2,
                              .singleSentenceLoopIntervalSeconds = 0,
                              .fullLoopTargetCount = 9}))},
        {"the older switch alone decides the subtitles",
         R"({"showSubtitle": false})",
         {before, QStringLiteral("none")},
         {before, QStringLiteral("none"), QStringLiteral("show"), true, false}},
        {"a null mode leaves the older switch unread",
         R"({"subtitleDisplayMode": null, "showSubtitle": false})",
         {before},
         untouched},
        {"the mode wins over the older switch",
         R"({"subtitleDisplayMode": "none", "showSubtitle": true})",
         {before, QStringLiteral("none")},
         {before, QStringLiteral("none"), QStringLiteral("show"), true, false}},
        {"unknown display modes store show",
         R"({"subtitleDisplayMode": "blurred", "translateDisplayMode": "fade"})",
         {before, QStringLiteral("show"), QStringLiteral("show")},
         {before, QStringLiteral("show"), QStringLiteral("show"), true, false}},
        {"known display modes and the switches are stored",
         R"({"translateDisplayMode": "none", "autoPlayWordPronunciation": false,
             "skipHiddenContent": true})",
         {before, std::nullopt, QStringLiteral("none"), false, true},
         {before, QStringLiteral("clickToShow"), QStringLiteral("none"), false, true}},
        {"null display modes and switches change nothing",
         R"({"translateDisplayMode": null, "autoPlayWordPronunciation": null,
             "skipHiddenContent": null, "sentenceHighlightMode": "color"})",
         {before},
         untouched},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        for (const QString &key : preferences->keys())
            committed(preferences->remove(key));
        committed(loopDefaults.saveDefaultPlayLoopMode(before.playLoopModeName));
        committed(loopDefaults.saveDefaultSingleSentenceLoopTargetCount(
            before.singleSentenceLoopTargetCount));
        committed(loopDefaults.saveDefaultSingleSentenceLoopIntervalSeconds(
            before.singleSentenceLoopIntervalSeconds));
        committed(loopDefaults.saveDefaultFullLoopTargetCount(before.fullLoopTargetCount));
        committed(storage().saveSubtitleDisplayMode(QStringLiteral("clickToShow")));

        const LearningDefaults server = LearningDefaults::fromJson(jsonOf(entry.server));
        EXPECT_EQ(awaitTask(loopDefaults.applyServerLearningDefaults(server, before)),
                  entry.applied);
        const LearningConfigStorage now = storage();
        const StoredAfterMerge stored{
            loopDefaults.load(), now.getSubtitleDisplayMode(), now.getTranslateDisplayMode(),
            now.getAutoPlayWordPronunciation(), now.getSkipHiddenContent()};
        EXPECT_EQ(stored, entry.stored);
    }
}

TEST_F(LoopDefaultsTest, NullModeRemovesTheStoredKey)
{
    const QString key = QStringLiteral("learning_config_default_play_loop_mode");
    store(key, QStringLiteral("full"));
    awaitTask(loopDefaults.applyServerLearningDefaults(
        LearningDefaults::fromJson(jsonOf(R"({"playLoopMode": null})")), loopDefaults.load()));
    EXPECT_FALSE(preferences->containsKey(key));
}

TEST(LearningDefaultsPayloadTest, ThirteenFieldsInTheirOrder)
{
    LearningConfigState state;
    state.defaultSubtitleDisplayMode = LearningConfigSubtitleDisplayMode::clickToShow;
    state.defaultTranslateDisplayMode = LearningConfigTranslateDisplayMode::none;
    state.autoPlayWordPronunciation = false;
    state.skipHiddenContent = true;
    state.sentenceHighlightMode = SentenceHighlightMode::chunkFocus;
    state.subtitleHighlightColor = SubtitleHighlightColor::fromName(QStringLiteral("#12ab34"));
    const StoredLoopDefaults loop{QStringLiteral("full"), std::nullopt, 2, 4};
    EXPECT_EQ(jsonText(learningDefaultsPayload(loop, state)),
              QStringLiteral(R"({"playLoopMode":"full","singleSentenceLoopTargetCount":null,)"
                             R"("singleSentenceLoopIntervalSeconds":2,"fullLoopTargetCount":4,)"
                             R"("showSubtitle":false,"subtitleDisplayMode":"clickToShow",)"
                             R"("translateDisplayMode":"none","autoPlayWordPronunciation":false,)"
                             R"("skipHiddenContent":true,"sentenceHighlightMode":"focus",)"
                             R"("japaneseChunkFocus":true,"subtitleHighlightColor":"theme",)"
                             R"("subtitleHighlightCustomColor":"#12AB34"})"));

    state.sentenceHighlightMode = SentenceHighlightMode::sentence;
    state.subtitleHighlightColor = SubtitleHighlightColor::fromName(QStringLiteral("amber"));
    state.defaultSubtitleDisplayMode = LearningConfigSubtitleDisplayMode::show;
    const json::Object payload = learningDefaultsPayload(StoredLoopDefaults{}, state);
    EXPECT_EQ(payload.at("sentenceHighlightMode"), json::Value("sentence"));
    EXPECT_EQ(payload.at("japaneseChunkFocus"), json::Value(false));
    EXPECT_EQ(payload.at("subtitleHighlightColor"), json::Value("amber"));
    EXPECT_TRUE(payload.at("subtitleHighlightCustomColor").is_null());
    EXPECT_EQ(payload.at("showSubtitle"), json::Value(true));
}

} // namespace
