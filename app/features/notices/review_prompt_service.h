#pragma once

// When the application asks the user to rate it through the platform's review form: only after
// an import and five study actions, at most twice in all, once per version and never twice within
// 90 days. The counters live in ReviewPromptStorage. No operation fails: failures are logged
// under "ReviewPromptService".

#include "core/async/lifetime_guard.h"
#include "core/platform/in_app_review.h"
#include "core/time/clock.h"
#include "shared/services/analytics/posthog_service.h"
#include "shared/storage/preferences_store.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace velmo {

struct ReviewPromptRules
{
    static constexpr qint64 kRequiredStudyActions = 5;
    static constexpr qint64 kMaxPrompts = 2;
    static constexpr qint64 kMinIntervalMs = 7'776'000'000; // 90 days
};

class ReviewPromptService
{
public:
    // `version`: the running version; `development`: a development build, which never prompts.
    ReviewPromptService(PreferencesStore &preferences, InAppReview &review, const Clock &clock,
                        ProductEventCapture capture, QString version, bool development);

    QCoro::Task<void> incrementStudyAction();
    QCoro::Task<void> markImported();
    // True when the review form was requested (and the prompt recorded).
    QCoro::Task<bool> maybePrompt();

private:
    QCoro::Task<bool> prompt();

    PreferencesStore &m_preferences;
    InAppReview &m_review;
    const Clock &m_clock;
    ProductEventCapture m_capture;
    QString m_version;
    bool m_development;
    LifetimeGuard m_lifetime{"The review prompt service"};
};

} // namespace velmo
