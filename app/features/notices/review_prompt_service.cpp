#include "features/notices/review_prompt_service.h"

#include "core/async/await_commit.h"
#include "features/notices/notices_log.h"
#include "shared/storage/small_preference_stores.h"

#include <exception>

namespace velmo {

ReviewPromptService::ReviewPromptService(PreferencesStore &preferences, InAppReview &review,
                                         const Clock &clock, ProductEventCapture capture,
                                         QString version, bool development)
    : m_preferences(preferences)
    , m_review(review)
    , m_clock(clock)
    , m_capture(std::move(capture))
    , m_version(std::move(version))
    , m_development(development)
{}

QCoro::Task<void> ReviewPromptService::incrementStudyAction()
{
    std::exception_ptr error;
    try {
        co_await awaitCommit(ReviewPromptStorage(m_preferences).incrementStudyAction());
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        notices_log::reviewPrompt(QStringLiteral("incrementStudyAction error: ") +
                                  notices_log::describe(error));
}

QCoro::Task<void> ReviewPromptService::markImported()
{
    std::exception_ptr error;
    try {
        co_await awaitCommit(ReviewPromptStorage(m_preferences).markImported());
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        notices_log::reviewPrompt(QStringLiteral("markImported error: ") +
                                  notices_log::describe(error));
}

QCoro::Task<bool> ReviewPromptService::maybePrompt()
{
    if (m_development)
        co_return false;
    std::exception_ptr error;
    try {
        co_return co_await prompt();
    } catch (...) {
        error = std::current_exception();
    }
    notices_log::reviewPrompt(QStringLiteral("maybePrompt error: ") + notices_log::describe(error));
    co_return false;
}

QCoro::Task<bool> ReviewPromptService::prompt()
{
    const LifetimeToken alive = m_lifetime.token().with(m_preferences.lifetime());
    const ReviewPromptStorage storage(m_preferences);
    if (!storage.hasImported())
        co_return false;
    if (storage.studyActions() < ReviewPromptRules::kRequiredStudyActions)
        co_return false;
    if (storage.promptCount() >= ReviewPromptRules::kMaxPrompts)
        co_return false;
    if (storage.promptedVersion() == m_version)
        co_return false;
    const qint64 lastShown = storage.lastShownMs();
    if (lastShown > 0 &&
        m_clock.now().toMSecsSinceEpoch() - lastShown < ReviewPromptRules::kMinIntervalMs)
        co_return false;
    const bool available = co_await m_review.isAvailable();
    alive.throwIfGone();
    if (!available)
        co_return false;
    co_await m_review.requestReview();
    alive.throwIfGone();

    co_await ReviewPromptStorage(m_preferences)
        .recordPrompted(m_clock.now().toMSecsSinceEpoch(), m_version);
    alive.throwIfGone();
    const ReviewPromptStorage recorded(m_preferences);
    json::Object properties;
    properties["app_version"] = json::fromQString(m_version);
    properties["prompt_count"] = recorded.promptCount();
    properties["study_actions"] = recorded.studyActions();
    co_await m_capture(QStringLiteral("review_prompt_requested"), std::move(properties));
    co_return true;
}

} // namespace velmo
