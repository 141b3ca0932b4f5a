// The record text's value forms beyond the models' own: durations, sets, and values printed by a
// free toString beside their type, also when held in optionals, shared optionals and lists.

#include "core/utils/record_text.h"
#include "core/utils/shared_optional.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace velmo::record_text_test {
namespace {

struct Span
{
    std::chrono::microseconds begin{};
    std::chrono::microseconds end{};

    bool operator==(const Span &) const = default;
};

QString toString(const Span &span)
{
    return RecordText("Span").field("begin", span.begin).field("end", span.end).take();
}

// A member toString is used before a free one.
struct Labelled
{
    QString toString() const { return QStringLiteral("member"); }
};

[[maybe_unused]] QString toString(const Labelled &)
{
    return QStringLiteral("free");
}

template<typename T>
QString text(const T &value)
{
    return RecordText("T").field("v", value).take();
}

TEST(RecordText, DurationsReadAsHoursMinutesSecondsAndMicroseconds)
{
    const struct
    {
        std::chrono::microseconds duration;
        const char *expected;
    } cases[] = {
        {0us, "0:00:00.000000"},
        {1'250'000us, "0:00:01.250000"},
        {1us, "0:00:00.000001"},
        {61'500ms, "0:01:01.500000"},
        {3'723'456'789us, "1:02:03.456789"},
        {-500us, "-0:00:00.000500"},
        {-90s, "-0:01:30.000000"},
        {125h, "125:00:00.000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(c.duration), QStringLiteral("T(v: %1)").arg(QLatin1String(c.expected)));
    EXPECT_EQ(text(std::optional<std::chrono::microseconds>()), QStringLiteral("T(v: null)"));
}

TEST(RecordText, SetsReadInAscendingOrderOfTheirElements)
{
    EXPECT_EQ(text(QSet<QString>()), QStringLiteral("T(v: {})"));
    EXPECT_EQ(text(QSet<QString>{QStringLiteral("zeta"), QStringLiteral("alpha"),
                                 QStringLiteral("Beta")}),
              QStringLiteral("T(v: {Beta, alpha, zeta})"));
    // Numbers by value, not by their text.
    EXPECT_EQ(text(QSet<int>{10, 9, 100}), QStringLiteral("T(v: {9, 10, 100})"));
}

TEST(RecordText, ValuesWithAFreeToStringNestInEveryHolder)
{
    const Span span{1s, 2500ms};
    const QString spanText = QStringLiteral("Span(begin: 0:00:01.000000, end: 0:00:02.500000)");
    EXPECT_EQ(text(span), QStringLiteral("T(v: %1)").arg(spanText));
    EXPECT_EQ(text(std::optional<Span>(span)), QStringLiteral("T(v: %1)").arg(spanText));
    EXPECT_EQ(text(SharedOptional<Span>(span)), QStringLiteral("T(v: %1)").arg(spanText));
    EXPECT_EQ(text(SharedOptional<Span>()), QStringLiteral("T(v: null)"));
    EXPECT_EQ(text(QList<Span>{span, Span{}}),
              QStringLiteral("T(v: [%1, Span(begin: 0:00:00.000000, end: 0:00:00.000000)])")
                  .arg(spanText));
    EXPECT_EQ(text(Labelled()), QStringLiteral("T(v: member)"));
}

} // namespace
} // namespace velmo::record_text_test
