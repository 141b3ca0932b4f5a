#include "common/host_constants.h"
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

TEST(HostUtils, ScaleToDpiTruncatesTheFirstFrame)
{
    const struct
    {
        int dpi;
        Point origin;
        Size size;
    } cases[] = {
        {96, {10, 10}, {1280, 720}},
        {120, {12, 12}, {1600, 900}},
        {144, {15, 15}, {1920, 1080}},
        {168, {17, 17}, {2240, 1260}},
        {100, {10, 10}, {1333, 750}},
    };
    for (const auto &c : cases) {
        const double scale = c.dpi / 96.0;
        EXPECT_EQ((Point{ScaleToDpi(kInitialOrigin.x, scale), ScaleToDpi(kInitialOrigin.y, scale)}), c.origin) << c.dpi;
        EXPECT_EQ((Size{ScaleToDpi(kInitialSize.width, scale), ScaleToDpi(kInitialSize.height, scale)}), c.size) << c.dpi;
    }
}
