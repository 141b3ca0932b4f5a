// The server's learning defaults applied to the holder: which value wins, and when the device's
// values are sent back.

#include "settings_test_support.h"

namespace velmo::testing {
namespace {

using namespace std::chrono_literals;

class ServerDefaultsTest : public SettingsFixture
{
protected:
    // Signs `userId` in with the record and waits until the holder has applied it.
    void applyServer(LearningConfigCubit &holder, const QString &userId, const char *record)
    {
        QSignalSpy applied(&holder, &LearningConfigCubit::loopDefaultsChanged);
        user.signIn(userId, LearningDefaults::fromJson(jsonOf(record)));
        ASSERT_TRUE(waitUntil([&] { return applied.count() == 1; }));
    }

    // The defaults the upload timer sends; nothing when no upload was scheduled.
    std::optional<json::Object> sendBack()
    {
        const qsizetype before = user.saves.size();
        clock.advance(LearningDefaultsSync::kUploadDelay);
        if (!waitUntil([&] { return user.saves.size() > before; }, 300))
            return std::nullopt;
        return user.sentDefaults().constLast();
    }
};

TEST_F(ServerDefaultsTest, AnEmptyRecordChangesNothingAndSendsTheWholePayload)
{
    auto holder = makeHolder();
    const LearningConfigState before = holder->state();
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    applyServer(*holder, QStringLiteral("u1"), "{}");
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(holder->state(), before);
    const std::optional<json::Object> sent = sendBack();
    ASSERT_TRUE(sent);
    EXPECT_EQ(jsonText(*sent), jsonText(fullServerDefaults()));
}

struct ServerCase
{
    const char *name;
    QList<std::pair<QString, PreferenceValue>> local;
    const char *server;
    std::function<void(const LearningConfigState &)> check;
    bool sendsBack;
};

TEST_F(ServerDefaultsTest, WhichValueWinsTable)
{
    const QString colorKey = QStringLiteral("learning_config_subtitle_highlight_color");
    const QList<ServerCase> cases = {
        {"focus with the flag and theme gives chunk focus without a send-back",
         {},
         R"({"sentenceHighlightMode":"focus","japaneseChunkFocus":true,
             "subtitleHighlightColor":"theme"})",
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.sentenceHighlightMode, SentenceHighlightMode::chunkFocus);
             EXPECT_EQ(s.subtitleHighlightColor.name(), QStringLiteral("theme"));
         },
         false},
        {"chunk focus with the flag and a colour gives focus",
         {},
         R"({"sentenceHighlightMode":"chunkFocus","japaneseChunkFocus":true,
             "subtitleHighlightColor":"amber"})",
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.sentenceHighlightMode, SentenceHighlightMode::focus);
             EXPECT_EQ(s.subtitleHighlightColor.name(), QStringLiteral("amber"));
         },
         false},
        {"a local chunk focus survives a focus without the flag",
         {{QStringLiteral("learning_config_sentence_highlight_mode"),
           QStringLiteral("chunkFocus")}},
         R"({"sentenceHighlightMode":"focus","subtitleHighlightColor":"theme"})",
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.sentenceHighlightMode, SentenceHighlightMode::chunkFocus);
         },
         true},
        {"a local custom colour survives theme",
         {{colorKey, QStringLiteral("#12AB34")}},
         R"({"sentenceHighlightMode":"color","subtitleHighlightColor":"theme"})",
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.subtitleHighlightColor.name(), QStringLiteral("#12AB34"));
             EXPECT_EQ(s.sentenceHighlightMode, SentenceHighlightMode::color);
         },
         false},
        {"a null custom colour replaces it with theme",
         {{colorKey, QStringLiteral("#12AB34")},
          {QStringLiteral("learning_config_last_custom_subtitle_highlight_color"),
           QStringLiteral("#12AB34")}},
         R"({"sentenceHighlightMode":"color","subtitleHighlightColor":"theme",
             "subtitleHighlightCustomColor":null})",
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.subtitleHighlightColor.name(), QStringLiteral("theme"));
             ASSERT_TRUE(s.lastCustomSubtitleHighlightColor);
             EXPECT_EQ(s.lastCustomSubtitleHighlightColor->name(), QStringLiteral("#12AB34"));
         },
         false},
        {"unknown names give the fixed defaults",
         {{QStringLiteral("learning_config_subtitle_display_mode"), QStringLiteral("none")},
          {QStringLiteral("learning_config_sentence_highlight_mode"), QStringLiteral("color")}},
         R"({"subtitleDisplayMode":"hidden","translateDisplayMode":"clickToShow",
             "sentenceHighlightMode":"Color","japaneseChunkFocus":false,
             "subtitleHighlightColor":"mauve","autoPlayWordPronunciation":false,
             "skipHiddenContent":true})",
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.subtitleDisplayMode, LearningConfigSubtitleDisplayMode::show);
             EXPECT_EQ(s.defaultSubtitleDisplayMode, LearningConfigSubtitleDisplayMode::show);
             EXPECT_EQ(s.translateDisplayMode, LearningConfigTranslateDisplayMode::clickToShow);
             EXPECT_EQ(s.sentenceHighlightMode, SentenceHighlightMode::focus);
             EXPECT_EQ(s.subtitleHighlightColor.name(), QStringLiteral("theme"));
             EXPECT_FALSE(s.autoPlayWordPronunciation);
             EXPECT_TRUE(s.skipHiddenContent);
         },
         false},
    };
    int userNumber = 0;
    for (const ServerCase &entry : cases) {
        SCOPED_TRACE(entry.name);
        committed(preferences->clear());
        for (const auto &[key, value] : entry.local)
            store(key, value);
        auto holder = makeHolder();
        applyServer(*holder, QStringLiteral("u%1").arg(++userNumber), entry.server);
        entry.check(holder->state());
        EXPECT_EQ(sendBack().has_value(), entry.sendsBack);
        holder->close();
        user.signOut();
    }
}

TEST_F(ServerDefaultsTest, ChunkFocusAloneIsSentBackAsFocusWithTheFlag)
{
    auto holder = makeHolder();
    applyServer(*holder, QStringLiteral("u1"), R"({"sentenceHighlightMode":"chunkFocus"})");
    EXPECT_EQ(holder->state().sentenceHighlightMode, SentenceHighlightMode::chunkFocus);
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_sentence_highlight_mode"),
                         QStringLiteral("chunkFocus")));
    const std::optional<json::Object> sent = sendBack();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->at("sentenceHighlightMode"), json::Value("focus"));
    EXPECT_EQ(sent->at("japaneseChunkFocus"), json::Value(true));
    // The server's mode counts as the user's own: a new language keeps it.
    awaitTask(holder->setContentLanguage(QStringLiteral("ja")));
    EXPECT_EQ(holder->state().sentenceHighlightMode, SentenceHighlightMode::chunkFocus);
}

TEST_F(ServerDefaultsTest, LoopDefaultsAbLoopKeepsTheLocalModeAndCountsApply)
{
    store(QStringLiteral("learning_config_default_play_loop_mode"),
          QStringLiteral("singleSentence"));
    auto holder = makeHolder();
    const LearningConfigState before = holder->state();
    applyServer(*holder, QStringLiteral("u1"),
                R"({"playLoopMode":"abLoop","fullLoopTargetCount":4})");
    EXPECT_EQ(holder->loopDefaults().playLoopMode, PlayLoopMode::singleSentence);
    EXPECT_EQ(holder->loopDefaults().fullLoopTargetCount, 4);
    // The record's loop takes the new defaults only at the next loop entry.
    EXPECT_EQ(holder->state().playLoopMode, before.playLoopMode);
    EXPECT_EQ(holder->state().fullLoopTargetCount, before.fullLoopTargetCount);
}

TEST_F(ServerDefaultsTest, AnOverrideKeepsTheEffectiveModeAndTheSameUserAppliesOnce)
{
    auto holder = makeHolder();
    holder->core().loopSnapshotStore().setCurrentTranscriptId(5);
    holder->setSubtitleDisplayMode(LearningConfigSubtitleDisplayMode::none);
    applyServer(*holder, QStringLiteral("u1"),
                R"({"subtitleDisplayMode":"clickToShow","skipHiddenContent":true})");
    EXPECT_EQ(holder->state().subtitleDisplayMode, LearningConfigSubtitleDisplayMode::none);
    EXPECT_EQ(holder->state().defaultSubtitleDisplayMode,
              LearningConfigSubtitleDisplayMode::clickToShow);
    EXPECT_TRUE(holder->state().skipHiddenContent);

    QSignalSpy applied(holder.get(), &LearningConfigCubit::loopDefaultsChanged);
    user.signIn(QStringLiteral("u1"),
                LearningDefaults::fromJson(jsonOf(R"({"skipHiddenContent":false})")));
    // A different user after it is applied: the first publication was ignored.
    applyServer(*holder, QStringLiteral("u2"), R"({"autoPlayWordPronunciation":false})");
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(holder->state().skipHiddenContent);
    EXPECT_FALSE(holder->state().autoPlayWordPronunciation);
}

} // namespace
} // namespace velmo::testing
