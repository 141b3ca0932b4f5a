// The chunk outline's word indexes and the word-tap event properties.

#include "features/player/models/subtitle_chunk_focus.h"
#include "features/player/models/word_tap_event_properties.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmo {
namespace {

using namespace std::chrono_literals;

Word word(double begin, double end, std::optional<qint64> chunk)
{
    Word w;
    w.beginTime = begin;
    w.endTime = end;
    w.chunkId = chunk;
    return w;
}

TEST(SubtitleChunkFocus, Indices)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<Word> chunk{word(0, 100, 7), word(100, 200, 7), word(200, 300, 7)};
    const QList<Word> overlapping{word(0, 100, 7), word(100, 210, 7), word(200, 300, 7)};
    struct Case
    {
        const char *what;
        QList<Word> words;
        std::chrono::microseconds position;
        QList<int> expected;
    };
    const Case cases[] = {
        {"inside the chunk", chunk, 150ms, {0, 1, 2}},
        {"at the chunk's end", chunk, 300ms, {}},
        {"a chunk overlapping itself", overlapping, 150ms, {1}},
        {"a word without a chunk", {word(0, 100, 3), word(100, 200, std::nullopt)}, 150ms, {1}},
        {"a preceding word ends after the chunk begins",
         {word(0, 120, std::nullopt), word(100, 200, 7), word(200, 300, 7)},
         250ms,
         {2}},
        {"a following word begins before the chunk ends",
         {word(0, 100, 7), word(100, 200, 7), word(180, 300, std::nullopt)},
         50ms,
         {0}},
        {"the earlier begin wins",
         {word(100, 300, std::nullopt), word(50, 400, std::nullopt)},
         150ms,
         {1}},
        {"equal begins: the earlier in the list",
         {word(100, 300, std::nullopt), word(100, 400, std::nullopt)},
         150ms,
         {0}},
        {"the first qualifying chunk",
         {word(0, 100, 1), word(100, 200, 2), word(200, 300, 2)},
         50ms,
         {0}},
        {"a word that is not timed breaks the chunk",
         {word(0, 100, 7), word(nan, 200, 7), word(200, 300, 7)},
         50ms,
         {0}},
        {"infinite times are not timed", {word(0, inf, std::nullopt)}, 50ms, {}},
        {"a negative begin is not timed", {word(-10, 100, 5)}, 50ms, {}},
        {"fractions of a millisecond", chunk, 299'999us, {0, 1, 2}},
        {"no words", {}, 50ms, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(subtitleChunkFocusIndices(true, c.position, c.words), c.expected) << c.what;
    EXPECT_TRUE(subtitleChunkFocusIndices(false, 150ms, chunk).isEmpty());
}

TEST(WordTapEventProperties, KeysInOrderAndOnlyWhenGiven)
{
    const json::Object changed = wordTapEventProperties(
        WordTapMode::selection, WordTapMode::standard, QStringLiteral("  ja "));
    EXPECT_EQ(boost::json::serialize(changed),
              R"({"previous_mode":"standard","mode":"selection","content_language":"ja"})");
    EXPECT_EQ(boost::json::serialize(wordTapEventProperties(WordTapMode::standard, std::nullopt,
                                                            QStringLiteral("  "))),
              R"({"mode":"standard"})");
}

} // namespace
} // namespace velmo
