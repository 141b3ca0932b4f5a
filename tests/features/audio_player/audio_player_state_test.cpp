// The holder's record and its items: the stored JSON, the lenient reading rules, and the turn of
// an item into a media-session queue entry and back.

#include "audio_player_test_support.h"

#include "core/json/json_reader.h"

#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>

using namespace velmo;
using namespace std::chrono_literals;
using velmo::testing::fullItem;
using velmo::testing::throughHandler;

namespace {

AudioPlayerState readText(const QByteArray &text)
{
    return AudioPlayerState::fromJson(json::parse(text));
}

TEST(AudioPlayerState, WritesEveryMemberInOrderAndReadsItBack)
{
    AudioPlayerState state;
    state.isPlaying = true;
    state.position = 1'500'000us;
    state.rate = 1.25;
    MyMediaItem sparse;
    sparse.id = QStringLiteral("s");
    sparse.title = QStringLiteral("Sparse");
    state.queue = {fullItem(1), sparse};
    state.currentMediaItem = fullItem(1);

    const QByteArray text = json::toText(json::Value(state.toJson()));
    const QByteArray full =
        R"({"id":"https://cdn.example/a1.mp3","title":"Episode 1","album":"Album","artist":"Host",)"
        R"("genre":"Talk","duration":61250001,"artUri":"https://cdn.example/cover1.jpg",)"
        R"("youtubeVideoId":"yt1","collectionId":"c1","transcriptId":"t1","position":4201})";
    const QByteArray nulls =
        R"({"id":"s","title":"Sparse","album":null,"artist":null,"genre":null,"duration":null,)"
        R"("artUri":null,"youtubeVideoId":null,"collectionId":null,"transcriptId":null,)"
        R"("position":null})";
    const QByteArray expected = QByteArray(R"({"isPlaying":true,"position":1500000,"rate":1.25,)") +
                                R"("queue":[)" + full + ',' + nulls + R"(],"currentMediaItem":)" +
                                full + '}';
    EXPECT_EQ(text, expected);
    EXPECT_EQ(readText(text), state);

    const AudioPlayerState initial;
    EXPECT_EQ(json::toText(json::Value(initial.toJson())),
              R"({"isPlaying":false,"position":0,"rate":1.0,"queue":[],"currentMediaItem":null})");
    EXPECT_EQ(readText(json::toText(json::Value(initial.toJson()))), initial);
}

struct ReadingRow
{
    const char *name;
    QByteArray text;
    // Applied to the initial record to give the expected one; none when reading must fail.
    std::function<void(AudioPlayerState &)> expect;
};

TEST(AudioPlayerState, ReadsLenientlyAndRefusesWrongKinds)
{
    const auto item = [](const QByteArray &members) -> QByteArray {
        return R"({"queue":[{"id":"i","title":"T")" + members + "}]}";
    };
    const auto queueOf = [](std::function<void(MyMediaItem &)> change) {
        return [change](AudioPlayerState &state) {
            MyMediaItem entry;
            entry.id = QStringLiteral("i");
            entry.title = QStringLiteral("T");
            change(entry);
            state.queue = {entry};
        };
    };
    const std::function<void(AudioPlayerState &)> unchanged = [](AudioPlayerState &) {};
    const std::function<void(AudioPlayerState &)> fails;

    const ReadingRow rows[] = {
        {"empty object", "{}", unchanged},
        {"nulls",
         R"({"isPlaying":null,"position":null,"rate":null,"queue":null,)"
         R"("currentMediaItem":null})",
         unchanged},
        {"integer rate", R"({"rate":2})", [](AudioPlayerState &s) { s.rate = 2.0; }},
        {"fractional rate", R"({"rate":0.75})", [](AudioPlayerState &s) { s.rate = 0.75; }},
        {"position in microseconds", R"({"position":1500000})",
         [](AudioPlayerState &s) { s.position = 1500ms; }},
        {"fractional position cut", R"({"position":1500000.9})",
         [](AudioPlayerState &s) { s.position = 1'500'000us; }},
        {"negative fraction cut toward zero", R"({"position":-2.5})",
         [](AudioPlayerState &s) { s.position = -2us; }},
        {"item duration cut", item(R"(,"duration":2000000.7)"),
         queueOf([](MyMediaItem &i) { i.duration = 2s; })},
        {"item position cut", item(R"(,"position":12.9)"),
         queueOf([](MyMediaItem &i) { i.position = 12; })},
        {"item with only its texts", item(""), queueOf([](MyMediaItem &) {})},
        {"current item", R"({"currentMediaItem":{"id":"c","title":"C","artist":"A"}})",
         [](AudioPlayerState &s) {
             MyMediaItem current;
             current.id = QStringLiteral("c");
             current.title = QStringLiteral("C");
             current.artist = QStringLiteral("A");
             s.currentMediaItem = current;
         }},
        {"item id a number", R"({"queue":[{"id":7,"title":"T"}]})", fails},
        {"item without title", R"({"queue":[{"id":"i"}]})", fails},
        {"current item with a null id", R"({"currentMediaItem":{"id":null,"title":"T"}})", fails},
        {"playing flag a text", R"({"isPlaying":"yes"})", fails},
        {"rate a text", R"({"rate":"fast"})", fails},
        {"queue an object", R"({"queue":{}})", fails},
        {"position beyond 64 bits", R"({"position":1e30})", fails},
        {"not an object", "[]", fails},
    };
    for (const ReadingRow &row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.expect) {
            EXPECT_THROW(readText(row.text), json::TypeError);
            continue;
        }
        AudioPlayerState expected;
        row.expect(expected);
        EXPECT_EQ(readText(row.text), expected);
    }
}

TEST(MyMediaItem, BecomesAQueueEntryAndComesBack)
{
    const MyMediaItem item = fullItem(3);
    const AudioMediaItem entry = item.toHandlerItem();
    EXPECT_EQ(entry.id, item.id);
    EXPECT_EQ(entry.title, item.title);
    EXPECT_EQ(entry.artist, item.artist);
    EXPECT_EQ(entry.duration, item.duration);
    EXPECT_EQ(entry.artUri, QUrl(QStringLiteral("https://cdn.example/cover3.jpg")));
    EXPECT_TRUE(entry.playable);
    EXPECT_EQ(entry.extras, (QVariantMap{{QStringLiteral("youtubeVideoId"), QStringLiteral("yt3")},
                                         {QStringLiteral("collectionId"), QStringLiteral("c3")},
                                         {QStringLiteral("transcriptId"), QStringLiteral("t3")},
                                         {QStringLiteral("position"), qint64(4203)}}));
    EXPECT_EQ(MyMediaItem::fromHandlerItem(entry), throughHandler(item));

    // Absent values travel as null extras and come back as none.
    MyMediaItem bare;
    bare.id = QStringLiteral("b");
    bare.title = QStringLiteral("Bare");
    const AudioMediaItem bareEntry = bare.toHandlerItem();
    EXPECT_FALSE(bareEntry.artUri);
    EXPECT_EQ(bareEntry.extras.size(), 4);
    EXPECT_TRUE(bareEntry.extras.value(QStringLiteral("position")).isNull());
    EXPECT_EQ(MyMediaItem::fromHandlerItem(bareEntry), bare);
}

TEST(MyMediaItem, TakesFromAQueueEntryOnlyTheExtrasOfTheirKind)
{
    AudioMediaItem entry;
    entry.id = QStringLiteral("e");
    entry.title = QStringLiteral("Entry");
    entry.extras = {{QStringLiteral("youtubeVideoId"), 42},
                    {QStringLiteral("transcriptId"), QStringLiteral("t9")},
                    {QStringLiteral("position"), QStringLiteral("1200")},
                    {QStringLiteral("other"), QStringLiteral("kept out")}};
    MyMediaItem expected;
    expected.id = QStringLiteral("e");
    expected.title = QStringLiteral("Entry");
    expected.transcriptId = QStringLiteral("t9");
    EXPECT_EQ(MyMediaItem::fromHandlerItem(entry), expected);

    entry.extras = {{QStringLiteral("position"), 1200}};
    EXPECT_EQ(MyMediaItem::fromHandlerItem(entry).position, 1200);
}

} // namespace
