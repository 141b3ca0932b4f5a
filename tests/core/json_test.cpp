#include "core/json/json.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"
#include "core/time/date_time.h"
#include "core/utils/string_map.h"

#include <gtest/gtest.h>

using namespace velmo::json;

namespace {

enum class Status { idle, running, done };
const EnumCodec<Status> kStatusCodec{{Status::idle, "IDLE"}, {Status::running, "RUNNING"}, {Status::done, "DONE"}};

struct Word
{
    QString text;
    qint64 beginTime = 0;
    bool operator==(const Word &) const = default;

    static Word fromJson(const Value &value)
    {
        ObjectReader in(value, "Word");
        return {in.required<QString>("text"), in.required<qint64>("begin_time")};
    }
    Object toJson() const
    {
        ObjectWriter out;
        out.set("text", text).set("begin_time", beginTime);
        return out.take();
    }
};

struct Sentence
{
    qint64 id = 0;
    std::optional<QString> note;
    Status status = Status::idle;
    std::optional<QList<Word>> words;
    double score = 0;
    bool operator==(const Sentence &) const = default;

    static Sentence fromJson(const Value &value)
    {
        ObjectReader in(value, "Sentence");
        return {in.required<qint64>("id"), in.optional<QString>("note"), in.required("status", kStatusCodec),
                in.optional<QList<Word>>("words"), in.valueOr<double>("score", 0)};
    }
    Object toJson() const
    {
        ObjectWriter out;
        out.set("id", id).set("note", note).set("status", status, kStatusCodec).set("words", words).set("score", score);
        return out.take();
    }
};

} // namespace

TEST(JsonReader, ReadsRecordAndWritesItBackInKeyOrder)
{
    const QByteArray text =
        R"({"id":7,"note":null,"status":"RUNNING","words":[{"text":"hi","begin_time":120}],"score":0.5})";
    const Sentence sentence = Sentence::fromJson(parse(text));
    EXPECT_EQ(sentence.id, 7);
    EXPECT_FALSE(sentence.note.has_value());
    EXPECT_EQ(sentence.status, Status::running);
    ASSERT_TRUE(sentence.words.has_value());
    EXPECT_EQ(sentence.words->at(0), (Word{QStringLiteral("hi"), 120}));
    EXPECT_EQ(toText(Value(sentence.toJson())), text);
    EXPECT_EQ(Sentence::fromJson(Value(sentence.toJson())), sentence);
}

TEST(JsonReader, AbsentListStaysNullAndDiffersFromEmpty)
{
    const Sentence absent = Sentence::fromJson(parse(R"({"id":1,"status":"IDLE"})"));
    const Sentence empty = Sentence::fromJson(parse(R"({"id":1,"status":"IDLE","words":[]})"));
    EXPECT_FALSE(absent.words.has_value());
    ASSERT_TRUE(empty.words.has_value());
    EXPECT_TRUE(empty.words->isEmpty());
    EXPECT_NE(absent, empty);
}

TEST(JsonReader, NumbersCutTowardZeroButStringsAreNeverNumbers)
{
    const Value value = parse(R"({"a":3.9,"b":-3.9,"c":"3","d":12,"e":3.0})");
    ObjectReader in(value);
    EXPECT_EQ(in.required<qint64>("a"), 3);
    EXPECT_EQ(in.required<qint64>("b"), -3);
    EXPECT_THROW(in.required<qint64>("c"), TypeError);
    EXPECT_DOUBLE_EQ(in.required<double>("d"), 12.0);
    EXPECT_TRUE(isInteger(*in.find("d")));
    EXPECT_FALSE(isInteger(*in.find("e")));
}

TEST(JsonReader, MalformedRecordsFailWhole)
{
    struct Case
    {
        const char *json;
        const char *why;
    };
    const Case typeErrors[] = {
        {R"({"status":"IDLE"})", "required key missing"},
        {R"({"id":null,"status":"IDLE"})", "required key null"},
        {R"({"id":"1","status":"IDLE"})", "string for a number"},
        {R"({"id":1,"status":"IDLE","words":{}})", "object for a list"},
        {R"({"id":1,"status":"IDLE","words":[{"text":"a","begin_time":true}]})", "bad nested element"},
        {R"({"id":1,"status":"IDLE","words":[5]})", "list element not an object"},
        {R"([1,2])", "not an object"},
    };
    for (const Case &c : typeErrors)
        EXPECT_THROW(Sentence::fromJson(parse(c.json)), TypeError) << c.why;
    EXPECT_THROW(parse("{\"id\":"), FormatError);
}

TEST(JsonReader, EnumerationErrorsNameTheSupportedValues)
{
    try {
        Sentence::fromJson(parse(R"({"id":1})"));
        FAIL();
    } catch (const ArgumentError &error) {
        EXPECT_STREQ(error.what(), "A value must be provided. Supported values: IDLE, RUNNING, DONE");
    }
    try {
        Sentence::fromJson(parse(R"({"id":1,"status":"idle"})"));
        FAIL();
    } catch (const ArgumentError &error) {
        EXPECT_STREQ(error.what(), "`idle` is not one of the supported values: IDLE, RUNNING, DONE");
    }
}

TEST(JsonWriter, OptionalWritesNullOrLeavesTheKeyOut)
{
    ObjectWriter out;
    const std::optional<QString> none;
    out.set("a", none).setIfPresent("b", none).setIfPresent("c", std::optional<qint64>(4)).set("d", QStringList{QStringLiteral("x")});
    EXPECT_EQ(toText(Value(out.take())), QByteArray(R"({"a":null,"c":4,"d":["x"]})"));
}

TEST(JsonText, NumbersAreWrittenInTheirShortestForm)
{
    const struct
    {
        Value value;
        const char *text;
    } cases[] = {
        {Value(0.5), "0.5"}, {Value(1.0), "1.0"}, {Value(-2.25), "-2.25"}, {Value(0.1), "0.1"},
        {Value(1e21), "1e+21"}, {Value(1.5e-7), "1.5e-7"}, {Value(std::int64_t(-7)), "-7"},
        {Value(std::uint64_t(18446744073709551615ULL)), "18446744073709551615"},
        {Value(123456789.125), "123456789.125"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toText(c.value), QByteArray(c.text));
    EXPECT_EQ(toText(parse(R"({"s":"a\"b\n\u0001","l":[true,null]})")), QByteArray(R"({"s":"a\"b\n\u0001","l":[true,null]})"));
}

TEST(JsonText, NonAsciiTextSurvivesTheRoundTrip)
{
    const QString text = QStringLiteral("日本語 😀");
    ObjectWriter out;
    out.set("t", text);
    const Value value = parse(toText(Value(out.take())));
    EXPECT_EQ(ObjectReader(value).required<QString>("t"), text);
}

TEST(JsonKit, ValueTypesOfOtherModulesWriteInsideOptionalsAndLists)
{
    const velmo::DateTime time = velmo::DateTime::parse(QStringLiteral("2025-03-04T05:06:07.5Z"));
    ObjectWriter out;
    out.set("at", time).set("maybe", std::optional<velmo::DateTime>(time)).set("none", std::optional<velmo::DateTime>());
    out.set("all", QList<velmo::DateTime>{time}).set("names", velmo::StringMap{{QStringLiteral("b"), QStringLiteral("1")}});
    EXPECT_EQ(toText(Value(out.take())),
              QByteArray(R"({"at":"2025-03-04T05:06:07.500Z","maybe":"2025-03-04T05:06:07.500Z","none":null,)"
                         R"("all":["2025-03-04T05:06:07.500Z"],"names":{"b":"1"}})"));
}

TEST(JsonKit, NamedEnumerationsDecodeLeniently)
{
    const EnumCodec<Status> named("Status", {{Status::idle, "idle", "IDLE"}, {Status::running, "running", "RUNNING"}});
    EXPECT_EQ(named.debugName(Status::running), QStringLiteral("Status.running"));
    EXPECT_EQ(kStatusCodec.debugName(Status::done), QStringLiteral("DONE"));
    const Value running("RUNNING");
    const Value number(3);
    EXPECT_EQ(named.tryDecodeValue(&running), Status::running);
    EXPECT_FALSE(named.tryDecodeValue(&number).has_value());
    EXPECT_FALSE(named.tryDecodeValue(nullptr).has_value());
}

TEST(JsonKit, StringMapKeepsOrderAndComparesAsAMap)
{
    velmo::StringMap map = FromJson<velmo::StringMap>::read(parse(R"({"z":"1","a":"2"})"), "map");
    map.insert(QStringLiteral("z"), QStringLiteral("3"));
    map.insert(QStringLiteral("m"), QStringLiteral("4"));
    EXPECT_EQ(toText(toValue(map)), QByteArray(R"({"z":"3","a":"2","m":"4"})"));
    EXPECT_EQ(map, (velmo::StringMap{{QStringLiteral("m"), QStringLiteral("4")}, {QStringLiteral("a"), QStringLiteral("2")},
                                     {QStringLiteral("z"), QStringLiteral("3")}}));
    EXPECT_NE(map, (velmo::StringMap{{QStringLiteral("z"), QStringLiteral("3")}, {QStringLiteral("a"), QStringLiteral("2")}}));
    EXPECT_THROW(FromJson<velmo::StringMap>::read(parse(R"({"a":1})"), "map"), TypeError);
}

TEST(JsonKit, SharedObjectsAreSharedAndCompareDeeply)
{
    const SharedObject first = FromJson<SharedObject>::read(parse(R"({"a":[1,{"b":2}],"c":null})"), "meta");
    const SharedObject copy = first;
    EXPECT_EQ(&copy.object(), &first.object());
    EXPECT_EQ(first, FromJson<SharedObject>::read(parse(R"({"c":null,"a":[1,{"b":2}]})"), "meta"));
    EXPECT_NE(first, FromJson<SharedObject>::read(parse(R"({"a":[{"b":2},1],"c":null})"), "meta"));
    EXPECT_EQ(toText(toValue(first)), QByteArray(R"({"a":[1,{"b":2}],"c":null})"));
    EXPECT_THROW(FromJson<SharedObject>::read(parse("[1]"), "meta"), TypeError);
    EXPECT_TRUE(SharedObject().isEmpty());
}
