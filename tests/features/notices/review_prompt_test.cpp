// The review prompt's rules over a real preferences file and the fake clock: the counts, the
// once-per-version and 90-day rules, the limit of two prompts and the development build.

#include "notices_test_support.h"

#include "features/notices/review_prompt_service.h"
#include "shared/storage/small_preference_stores.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

class RecordingReview final : public InAppReview
{
public:
    QCoro::Task<bool> isAvailable() override
    {
        ++availabilityChecks;
        co_return available;
    }
    QCoro::Task<void> requestReview() override
    {
        ++requests;
        co_return;
    }

    bool available = true;
    int availabilityChecks = 0;
    int requests = 0;
};

class ReviewPromptTest : public testing::NoticesFixture
{
protected:
    ReviewPromptService &service(const QString &version = QStringLiteral("2.0.0"),
                                 bool development = false)
    {
        m_service = std::make_unique<ReviewPromptService>(*preferences, review, clock, capture(),
                                                          version, development);
        return *m_service;
    }

    void studyAndImport(int actions)
    {
        for (int i = 0; i < actions; ++i)
            awaitTask(service().incrementStudyAction());
        awaitTask(service().markImported());
    }

    bool prompt(const QString &version = QStringLiteral("2.0.0"))
    {
        return awaitTask(service(version).maybePrompt());
    }

    RecordingReview review;

private:
    std::unique_ptr<ReviewPromptService> m_service;
};

TEST_F(ReviewPromptTest, TheFifthStudyActionAfterAnImportAllowsThePrompt)
{
    studyAndImport(4);
    EXPECT_FALSE(prompt());
    awaitTask(service().incrementStudyAction());
    EXPECT_TRUE(prompt());
    EXPECT_EQ(review.requests, 1);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].name, QStringLiteral("review_prompt_requested"));
    EXPECT_EQ(events[0].properties,
              (json::Object{{"app_version", "2.0.0"}, {"prompt_count", 1}, {"study_actions", 5}}));
    const ReviewPromptStorage stored(*preferences);
    EXPECT_EQ(stored.lastShownMs(), clock.now().toMSecsSinceEpoch());
    EXPECT_EQ(stored.promptedVersion(), QStringLiteral("2.0.0"));
}

TEST_F(ReviewPromptTest, WithoutAnImportNoCountPrompts)
{
    for (int i = 0; i < 8; ++i)
        awaitTask(service().incrementStudyAction());
    EXPECT_EQ(ReviewPromptStorage(*preferences).studyActions(), 5);
    EXPECT_FALSE(prompt());
    EXPECT_EQ(review.availabilityChecks, 0);
}

TEST_F(ReviewPromptTest, OncePerVersionEvery90DaysAndTwiceInAll)
{
    studyAndImport(5);
    ASSERT_TRUE(prompt(QStringLiteral("2.0.0")));
    clock.jumpWallClock(std::chrono::milliseconds(ReviewPromptRules::kMinIntervalMs));
    EXPECT_FALSE(prompt(QStringLiteral("2.0.0")));
    clock.jumpWallClock(-1ms);
    EXPECT_FALSE(prompt(QStringLiteral("2.1.0")));
    clock.jumpWallClock(1ms);
    EXPECT_TRUE(prompt(QStringLiteral("2.1.0")));
    clock.jumpWallClock(std::chrono::milliseconds(ReviewPromptRules::kMinIntervalMs) * 3);
    EXPECT_FALSE(prompt(QStringLiteral("3.0.0")));
    EXPECT_EQ(review.requests, 2);
    EXPECT_EQ(ReviewPromptStorage(*preferences).promptCount(), 2);
}

TEST_F(ReviewPromptTest, NothingIsRecordedWithoutTheReviewFacility)
{
    studyAndImport(5);
    review.available = false;
    EXPECT_FALSE(prompt());
    UnavailableInAppReview desktop;
    ReviewPromptService onDesktop(*preferences, desktop, clock, capture(), QStringLiteral("2.0.0"),
                                  false);
    EXPECT_FALSE(awaitTask(onDesktop.maybePrompt()));
    EXPECT_EQ(ReviewPromptStorage(*preferences).promptCount(), 0);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ReviewPromptTest, ADevelopmentBuildNeverPrompts)
{
    studyAndImport(5);
    EXPECT_FALSE(awaitTask(service(QStringLiteral("2.0.0"), true).maybePrompt()));
    EXPECT_EQ(review.availabilityChecks, 0);
    EXPECT_EQ(review.requests, 0);
}

} // namespace
} // namespace velmo
