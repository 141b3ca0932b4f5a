// The control diagnostics log (key filter, count and age bounds, state of the report, rebinding)
// and the media error presentation policy.

#include "core/async/async_event.h"
#include "core/async/time_limit.h"
#include "core/services/player_control_diagnostics.h"
#include "features/player/services/media_error_presentation_policy.h"

#include "support/await_task.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace velmo;
using velmo::testing::FakeClock;

namespace {

struct DiagnosticsFixture : ::testing::Test
{
    FakeClock clock;
    PlayerControlDiagnostics log{
        clock, [] { return json::Object{{"app_version", "1.2.3"}, {"platform", "windows"}}; }};
    void SetUp() override { log.bindUser(QStringLiteral("u-1")); }
    void record(const QString &event, json::Object data = {})
    {
        log.record(log.generation(), event, data);
    }
};

TEST_F(DiagnosticsFixture, KeepsOnlyKnownKeysWithPlainValues)
{
    record(QStringLiteral("play_requested"), {{"transcript_id", 42},
                                              {"url", "https://x"},
                                              {"playing", true},
                                              {"adapter", json::Array{1, 2}},
                                              {"position_ms", nullptr}});
    ASSERT_EQ(log.events().size(), 1u);
    const json::Object &entry = log.events().front();
    EXPECT_EQ(entry.at("transcript_id"), json::Value(42));
    EXPECT_EQ(entry.at("playing"), json::Value(true));
    EXPECT_TRUE(entry.at("position_ms").is_null());
    EXPECT_FALSE(entry.contains("url"));
    EXPECT_FALSE(entry.contains("adapter"));
    EXPECT_EQ(entry.at("event"), json::Value("play_requested"));
    EXPECT_EQ(entry.at("at"), json::Value("2026-01-05T09:00:00.000Z"));
}

TEST_F(DiagnosticsFixture, SubmitSendsACurrentReportWithItsOwnScope)
{
    record(QStringLiteral("play_requested"), {{"transcript_id", 42}});
    const PlayerControlDiagnosticReport report = *log.snapshot();
    QList<PlayerControlReportMessage> sent;
    bool allowed = false;
    QString answer = QStringLiteral("0123456789abcdef0123456789abcdef");
    log.setReportSending([&] { return allowed; },
                         [&](PlayerControlReportMessage message) -> QCoro::Task<QString> {
                             sent.append(message);
                             co_return QString(answer);
                         });
    EXPECT_EQ(velmo::testing::awaitTask(log.submit(report)), std::nullopt)
        << "without consent nothing is sent";
    EXPECT_TRUE(sent.isEmpty());

    allowed = true;
    EXPECT_EQ(velmo::testing::awaitTask(log.submit(report)), answer);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].message, QStringLiteral("player_control_diagnostic_report"));
    EXPECT_EQ(sent[0].userId, QStringLiteral("u-1"));
    EXPECT_EQ(sent[0].tags.value(QStringLiteral("diagnostic_type")),
              QStringLiteral("player_control"));
    const json::Object &context = sent[0].contexts.at("player_control_diagnostic").as_object();
    EXPECT_EQ(context.at("schema_version"), json::Value(1));
    EXPECT_EQ(context.at("state").as_object().at("transcript_id"), json::Value(42));

    answer = QString::fromLatin1(PlayerControlDiagnostics::emptyEventId);
    EXPECT_EQ(velmo::testing::awaitTask(log.submit(report)), std::nullopt)
        << "the empty id is no event";

    log.bindUser(QStringLiteral("u-2"));
    EXPECT_EQ(velmo::testing::awaitTask(log.submit(report)), std::nullopt)
        << "a report of another account is not sent";
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(DiagnosticsFixture, SubmitGivesUpAfterFifteenSeconds)
{
    record(QStringLiteral("play_requested"));
    bool answered = false;
    velmo::AsyncEvent never;
    log.setReportSending([] { return true; },
                         [&](PlayerControlReportMessage) -> QCoro::Task<QString> {
                             while (!answered)
                                 co_await never.wait();
                             co_return QStringLiteral("late");
                         });
    auto submitting = std::make_shared<velmo::testing::detail::Settled<bool>>();
    velmo::testing::detail::settleInto(
        [](PlayerControlDiagnostics &diagnostics,
           PlayerControlDiagnosticReport report) -> QCoro::Task<void> {
            EXPECT_THROW(co_await diagnostics.submit(std::move(report)), TimeoutError);
        }(log, *log.snapshot()),
        submitting);
    clock.advance(14999ms);
    EXPECT_FALSE(velmo::testing::detail::waitForSettled(*submitting, 50));
    clock.advance(1ms);
    ASSERT_TRUE(velmo::testing::detail::waitForSettled(*submitting, 5000));
    answered = true;
    never.notifyAll();
}

TEST_F(DiagnosticsFixture, IsBoundByCountAndAge)
{
    for (int index = 0; index < 161; ++index) {
        record(QStringLiteral("seek_requested"), {{"target_ms", index}});
        clock.advance(100ms);
    }
    ASSERT_EQ(log.events().size(), 160u);
    EXPECT_EQ(log.events().front().at("target_ms"), json::Value(1));

    clock.advance(181s);
    record(QStringLiteral("play_requested"));
    ASSERT_EQ(log.events().size(), 1u);
    EXPECT_EQ(log.events().front().at("event"), json::Value("play_requested"));
}

TEST_F(DiagnosticsFixture, TheReportStateFollowsTheLastTranscript)
{
    record(QStringLiteral("a"), {{"transcript_id", 1}, {"loop_mode", "single"}});
    record(QStringLiteral("b"), {{"transcript_id", 1}, {"playing", true}});
    record(QStringLiteral("c"), {{"transcript_id", 2}, {"position_ms", 500}});
    const auto report = log.snapshot();
    ASSERT_TRUE(report);
    const json::Object parsed = json::parse(report->json.toUtf8()).as_object();
    EXPECT_EQ(parsed.at("state"), (json::Object{{"transcript_id", 2}, {"position_ms", 500}}));
    EXPECT_EQ(parsed.at("schema_version"), json::Value(1));
    EXPECT_EQ(parsed.at("app_version"), json::Value("1.2.3"));
    EXPECT_EQ(parsed.at("platform"), json::Value("windows"));
    EXPECT_EQ(parsed.at("events").as_array().size(), 3u);
    EXPECT_TRUE(report->json.startsWith(QStringLiteral("{\n  \"schema_version\": 1,\n")));
    EXPECT_EQ(report->userId, QStringLiteral("u-1"));
}

TEST_F(DiagnosticsFixture, RebindingDropsTheLogAndRefusesOldReports)
{
    record(QStringLiteral("play_requested"));
    const auto report = log.snapshot();
    ASSERT_TRUE(report);
    EXPECT_EQ(log.exportReport(*report), report->json);

    const quint64 before = log.generation();
    log.bindUser(QStringLiteral("u-1"));
    EXPECT_EQ(log.generation(), before);
    EXPECT_EQ(log.events().size(), 1u);

    log.bindUser(QStringLiteral("u-2"));
    EXPECT_EQ(log.generation(), before + 1);
    EXPECT_TRUE(log.events().empty());
    EXPECT_FALSE(log.exportReport(*report));
    // A recorder holding the old generation is not heard.
    log.record(before, QStringLiteral("pause_requested"), {});
    EXPECT_TRUE(log.events().empty());
    EXPECT_FALSE(log.snapshot());

    log.bindUser(std::nullopt);
    record(QStringLiteral("play_requested"));
    EXPECT_TRUE(log.events().empty());
}

TEST(MediaErrorPresentation, ChoosesByClass)
{
    EXPECT_EQ(MediaErrorPresentationPolicy::presentationFor(QStringLiteral("x"), true),
              MediaErrorPresentation::suppress);
    EXPECT_EQ(MediaErrorPresentationPolicy::presentationFor(QStringLiteral("Could not open codec"),
                                                            false),
              MediaErrorPresentation::awaitRecovery);
    EXPECT_EQ(MediaErrorPresentationPolicy::presentationFor(
                  QStringLiteral("Failed to open: tcp: Connection reset"), false),
              MediaErrorPresentation::notify);
    EXPECT_EQ(MediaErrorPresentationPolicy::presentationFor(QStringLiteral("something odd"), false),
              MediaErrorPresentation::notify);
}

TEST(MediaErrorPresentation, RepeatsAMessageOnlyAfterTheWindow)
{
    FakeClock clock;
    MediaErrorPresentationPolicy policy(clock);
    EXPECT_TRUE(policy.shouldNotifyAgain(QStringLiteral("A")));
    clock.advance(4999ms);
    EXPECT_FALSE(policy.shouldNotifyAgain(QStringLiteral("A")));
    clock.advance(1ms);
    EXPECT_TRUE(policy.shouldNotifyAgain(QStringLiteral("A")));
    EXPECT_TRUE(policy.shouldNotifyAgain(QStringLiteral("B")));
    EXPECT_TRUE(policy.shouldNotifyAgain(QStringLiteral("A")));
}

TEST(MediaErrorPresentation, RecoveryNeedsPlayingOrMoreThanHalfASecond)
{
    EXPECT_FALSE(MediaErrorPresentationPolicy::didPlaybackRecover(1500ms, false, 1000ms));
    EXPECT_TRUE(MediaErrorPresentationPolicy::didPlaybackRecover(1501ms, false, 1000ms));
    EXPECT_TRUE(MediaErrorPresentationPolicy::didPlaybackRecover(0ms, true, 1000ms));
}

} // namespace
