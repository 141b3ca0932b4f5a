#include "core/json/json.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"
#include "core/time/date_time.h"
#include "core/utils/string_map.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>

using namespace velmo::json;

namespace {

enum class Status { idle, running, done };
const EnumCodec<Status> kStatusCodec{
    {Status::idle, "IDLE"}, {Status::running, "RUNNING"}, {Status::done, "DONE"}};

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
        return {in.required<qint64>("id"), in.optional<QString>("note"),
                in.required("status", kStatusCodec), in.optional<QList<Word>>("words"),
                in.valueOr<double>("score", 0)};
    }
    Object toJson() const
    {
        ObjectWriter out;
        out.set("id", id)
            .set("note", note)
            .set("status", status, kStatusCodec)
            .set("words", words)
            .set("score", score);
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
        {R"({"id":1,"status":"IDLE","words":[{"text":"a","begin_time":true}]})",
         "bad nested element"},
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
        EXPECT_STREQ(error.what(),
                     "A value must be provided. Supported values: IDLE, RUNNING, DONE");
    }
    try {
        Sentence::fromJson(parse(R"({"id":1,"status":"idle"})"));
        FAIL();
    } catch (const ArgumentError &error) {
        EXPECT_STREQ(error.what(),
                     "`idle` is not one of the supported values: IDLE, RUNNING, DONE");
    }
}

TEST(JsonWriter, OptionalWritesNullOrLeavesTheKeyOut)
{
    ObjectWriter out;
    const std::optional<QString> none;
    out.set("a", none)
        .setIfPresent("b", none)
        .setIfPresent("c", std::optional<qint64>(4))
        .set("d", QStringList{QStringLiteral("x")});
    EXPECT_EQ(toText(Value(out.take())), QByteArray(R"({"a":null,"c":4,"d":["x"]})"));
}

TEST(JsonText, NumbersAreWrittenInTheirShortestForm)
{
    const struct
    {
        Value value;
        const char *text;
    } cases[] = {
        {Value(0.5), "0.5"},
        {Value(1.0), "1.0"},
        {Value(-2.25), "-2.25"},
        {Value(0.1), "0.1"},
        {Value(1e21), "1e+21"},
        {Value(1.5e-7), "1.5e-7"},
        {Value(std::int64_t(-7)), "-7"},
        {Value(std::uint64_t(18446744073709551615ULL)), "18446744073709551615"},
        {Value(123456789.125), "123456789.125"},
        // Plain decimals up to 21 integer digits and down to 1e-6, an exponent beyond.
        {Value(100000.0), "100000.0"},
        {Value(0.0001), "0.0001"},
        {Value(-0.000001), "-0.000001"},
        {Value(1e20), "100000000000000000000.0"},
        {Value(1.2345678901234567e20), "123456789012345670000.0"},
        {Value(-1.25e22), "-1.25e+22"},
        {Value(1e-7), "1e-7"},
        {Value(0.0), "0.0"},
        {Value(-0.0), "-0.0"},
        {Value(4087.3146666666667), "4087.3146666666667"},
        {Value(5e-324), "5e-324"},
        {Value(1.7976931348623157e308), "1.7976931348623157e+308"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toText(c.value), QByteArray(c.text));
    EXPECT_EQ(toText(parse(R"({"s":"a\"b\n\u0001","l":[true,null]})")),
              QByteArray(R"({"s":"a\"b\n\u0001","l":[true,null]})"));
}

// Whatever the writer writes reads back as the same double, bit for bit: stored records compare
// equal to what they were saved from, and do not drift at each save.
TEST(JsonText, EveryRealReadsBackExactly)
{
    std::mt19937_64 random(20240517);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto anyBits = [&] {
        for (;;) {
            const double number = std::bit_cast<double>(random());
            if (std::isfinite(number))
                return number;
        }
    };
    const auto sixteenDigits = [&] {
        // 16 significant digits at a random scale, as times, geometry and ratios have them.
        const double mantissa = double(std::uniform_int_distribution<std::int64_t>(
            1000000000000000, 9999999999999999)(random));
        return mantissa * std::pow(10.0, std::uniform_int_distribution<int>(-20, 10)(random));
    };
    const struct
    {
        const char *range;
        std::function<double()> next;
    } ranges[] = {
        {"near one", [&] { return uniform(0.5, 2.0); }},
        {"positions and geometry", [&] { return uniform(0.0, 100000.0); }},
        {"tiny",
         [&] {
             return uniform(-1e-300, 1e-300) *
                    std::pow(10.0, -std::uniform_int_distribution<int>(0, 23)(random));
         }},
        {"large",
         [&] {
             return uniform(1.0, 10.0) *
                    std::pow(10.0, std::uniform_int_distribution<int>(15, 307)(random));
         }},
        {"16 significant digits", sixteenDigits},
        {"any bits", anyBits},
    };
    for (const auto &range : ranges) {
        Array numbers;
        for (int i = 0; i < 20000; ++i)
            numbers.push_back(range.next());
        const Value read = parse(toText(Value(numbers)));
        int changed = 0;
        for (size_t i = 0; i < numbers.size(); ++i) {
            const double written = numbers[i].get_double();
            const Value &back = read.get_array()[i];
            if (!back.is_double() || std::bit_cast<std::uint64_t>(back.get_double()) !=
                                         std::bit_cast<std::uint64_t>(written)) {
                if (++changed <= 3)
                    ADD_FAILURE() << range.range << ": " << toText(Value(written)).constData()
                                  << " reads back as " << toText(back).constData();
            }
        }
        EXPECT_EQ(changed, 0) << range.range;
    }
    EXPECT_EQ(parse("4087.3146666666667").get_double(), 4087.3146666666667);
}

TEST(JsonText, NumbersBeyondTheRangeOfADoubleFailTheRead)
{
    for (const char *text :
         {"1e400", "-1e400", R"({"x":[0.5,1.7976931348623159e308]})", "123e99999"}) {
        try {
            parse(text);
            ADD_FAILURE() << text << " was read";
        } catch (const FormatError &error) {
            EXPECT_TRUE(
                std::string_view(error.what()).starts_with("Invalid JSON: number out of range"))
                << error.what();
        }
    }
    // Below the smallest subnormal a number is zero, which writes back; integers stay integers.
    const Value small = parse(
        "[1e-400,-1e-400,4.9e-324,18446744073709551616,-9223372036854775808,18446744073709551615]");
    EXPECT_EQ(
        toText(small),
        QByteArray(
            "[0.0,-0.0,5e-324,18446744073709552000.0,-9223372036854775808,18446744073709551615]"));
    EXPECT_TRUE(small.get_array()[4].is_int64());
    EXPECT_TRUE(small.get_array()[5].is_uint64());
    // The reader's other failures keep their messages.
    for (const char *text : {"[1,]", "{} {}", "[1e]", "-", "01"})
        EXPECT_THROW(parse(text), FormatError) << text;
    try {
        parse("[1] x");
        ADD_FAILURE();
    } catch (const FormatError &error) {
        EXPECT_STREQ(error.what(), "Invalid JSON: extra data");
    }
}

TEST(JsonText, NonAsciiTextSurvivesTheRoundTrip)
{
    // A text may begin with U+FEFF like with any other character.
    for (const QString &text : {QStringLiteral("日本語 😀"), QStringLiteral("\uFEFFmark")}) {
        ObjectWriter out;
        out.set("t", text);
        const Value value = parse(toText(Value(out.take())));
        EXPECT_EQ(ObjectReader(value).required<QString>("t"), text);
    }
}

TEST(JsonKit, ValueTypesOfOtherModulesWriteInsideOptionalsAndLists)
{
    const velmo::DateTime time = velmo::DateTime::parse(QStringLiteral("2025-03-04T05:06:07.5Z"));
    ObjectWriter out;
    out.set("at", time)
        .set("maybe", std::optional<velmo::DateTime>(time))
        .set("none", std::optional<velmo::DateTime>());
    out.set("all", QList<velmo::DateTime>{time})
        .set("names", velmo::StringMap{{QStringLiteral("b"), QStringLiteral("1")}});
    EXPECT_EQ(
        toText(Value(out.take())),
        QByteArray(
            R"({"at":"2025-03-04T05:06:07.500Z","maybe":"2025-03-04T05:06:07.500Z","none":null,)"
            R"("all":["2025-03-04T05:06:07.500Z"],"names":{"b":"1"}})"));
}

TEST(JsonKit, NamedEnumerationsDecodeLeniently)
{
    const EnumCodec<Status> named(
        "Status", {{Status::idle, "idle", "IDLE"}, {Status::running, "running", "RUNNING"}});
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
    EXPECT_EQ(map, (velmo::StringMap{{QStringLiteral("m"), QStringLiteral("4")},
                                     {QStringLiteral("a"), QStringLiteral("2")},
                                     {QStringLiteral("z"), QStringLiteral("3")}}));
    EXPECT_NE(map, (velmo::StringMap{{QStringLiteral("z"), QStringLiteral("3")},
                                     {QStringLiteral("a"), QStringLiteral("2")}}));
    EXPECT_THROW(FromJson<velmo::StringMap>::read(parse(R"({"a":1})"), "map"), TypeError);
}

TEST(JsonKit, SharedObjectsAreSharedAndCompareDeeply)
{
    const SharedObject first =
        FromJson<SharedObject>::read(parse(R"({"a":[1,{"b":2}],"c":null})"), "meta");
    const SharedObject copy = first;
    EXPECT_EQ(&copy.object(), &first.object());
    EXPECT_EQ(first, FromJson<SharedObject>::read(parse(R"({"c":null,"a":[1,{"b":2}]})"), "meta"));
    EXPECT_NE(first, FromJson<SharedObject>::read(parse(R"({"a":[{"b":2},1],"c":null})"), "meta"));
    EXPECT_EQ(toText(toValue(first)), QByteArray(R"({"a":[1,{"b":2}],"c":null})"));
    EXPECT_THROW(FromJson<SharedObject>::read(parse("[1]"), "meta"), TypeError);
    EXPECT_TRUE(SharedObject().isEmpty());
}
