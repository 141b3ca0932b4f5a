#include "common/host_constants.h"
#include "common/window_frame.h"
#include "linux/utils.h"

#include <gtest/gtest.h>

using namespace velmo::runner;

TEST(HostUtils, Utf16ToUtf8RejectsUnpairedSurrogates)
{
    const struct
    {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"b c", "b c"},
        {u"日本", "日本"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)), ""},
        {std::u16string{u'a', char16_t(0xDC00)}, ""},
        {std::u16string{char16_t(0xD83D), u'x'}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.in), c.out);
}

TEST(HostUtils, CommandLineArgumentsDropTheProgramNameAndKeepTheirCount)
{
    char program[] = "velmorakinto";
    char a[] = "a";
    char bc[] = "b c";
    char invalid[] = "\xff\xfe";
    char *withArgs[] = {program, a, bc, nullptr};
    EXPECT_EQ(CommandLineArgumentsUtf8(3, withArgs), (std::vector<std::string>{"a", "b c"}));
    char *noArgs[] = {program, nullptr};
    EXPECT_TRUE(CommandLineArgumentsUtf8(1, noArgs).empty());
    char *bad[] = {program, a, invalid, bc, nullptr};
    EXPECT_EQ(CommandLineArgumentsUtf8(4, bad), (std::vector<std::string>{"a", "", "b c"}));
}

TEST(HostUtils, TheFirstWindowAsksTheMonitorDpiBeforeItIsCreatedAndIsScaledByIt)
{
    const struct
    {
        unsigned int dpi;
        WindowFrame frame;
    } cases[] = {
        {96, {{10, 10}, {1280, 720}}},   {120, {{12, 12}, {1600, 900}}},
        {144, {{15, 15}, {1920, 1080}}},                                 // 150 %
        {168, {{17, 17}, {2240, 1260}}}, {100, {{10, 10}, {1333, 750}}}, // truncated toward zero
        {0, {{10, 10}, {1280, 720}}},                                    // unknown: 100 %
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dpi);
        std::vector<std::string> steps;
        const bool opened = OpenAtScaledFrame(
            kInitialOrigin, kInitialSize,
            [&](Point at) {
                steps.push_back("dpi at " + std::to_string(at.x) + "," + std::to_string(at.y));
                return c.dpi;
            },
            [&](const WindowFrame &frame) {
                steps.push_back("create");
                EXPECT_EQ(frame, c.frame);
                return true;
            });
        EXPECT_TRUE(opened);
        // The DPI is asked for the unscaled origin before the window (and the toolkit) exists.
        EXPECT_EQ(steps, (std::vector<std::string>{"dpi at 10,10", "create"}));
        EXPECT_EQ(ScaledWindowFrame(kInitialOrigin, kInitialSize, c.dpi), c.frame);
    }

    // A window that cannot be created fails the opening.
    EXPECT_FALSE(OpenAtScaledFrame(
        kInitialOrigin, kInitialSize, [](Point) { return 96u; },
        [](const WindowFrame &) { return false; }));
}
