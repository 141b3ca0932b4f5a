// The word-tap product events: every change of the mode, and the first tap in selection mode.

#include "settings_test_support.h"

namespace velmo::testing {
namespace {

class WordTapTest : public SettingsFixture
{};

TEST_F(WordTapTest, ChangesAreAllReportedAndTheFirstTapOnlyOnce)
{
    auto holder = makeHolder();
    // Standard mode: a tap reports nothing.
    awaitTask(holder->trackWordTapModeUsed());
    EXPECT_TRUE(events.isEmpty());

    awaitTask(holder->trackWordTapModeActive(QStringLiteral(" ja ")));
    awaitTask(holder->trackWordTapModeActive(QStringLiteral("   ")));
    holder->toggleWordTapMode();
    awaitTask(holder->trackWordTapModeUsed());
    awaitTask(holder->trackWordTapModeUsed());
    holder->toggleWordTapMode();
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events[0].name, QStringLiteral("word_tap_mode_changed"));
    EXPECT_EQ(jsonText(events[0].properties),
              QStringLiteral(R"({"previous_mode":"standard","mode":"selection"})"));
    EXPECT_EQ(events[1].name, QStringLiteral("word_tap_mode_used"));
    EXPECT_EQ(jsonText(events[1].properties),
              QStringLiteral(R"({"mode":"selection","content_language":"ja"})"));
    EXPECT_EQ(events[2].name, QStringLiteral("word_tap_mode_changed"));
    EXPECT_EQ(jsonText(events[2].properties),
              QStringLiteral(R"({"previous_mode":"selection","mode":"standard"})"));
}

TEST_F(WordTapTest, ChangesCarryTheRecordsLanguage)
{
    auto holder = makeHolder();
    awaitTask(holder->setContentLanguage(QStringLiteral("th")));
    holder->toggleWordTapMode();
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0].properties.at("content_language"), json::Value("th"));
}

} // namespace
} // namespace velmo::testing
