#include "features/player/cubit/learning_config_word_tap_analytics_runtime.h"

#include "features/player/cubit/learning_config_core.h"
#include "features/player/models/word_tap_event_properties.h"

#include <utility>

namespace velmo {

namespace {

QCoro::Task<void> sendWordTapEvent(ProductEventCapture capture, QString event,
                                   json::Object properties)
{
    co_await capture(std::move(event), std::move(properties));
}

} // namespace

QCoro::Task<void> LearningConfigWordTapAnalyticsRuntime::trackWordTapModeActive(
    std::optional<QString> contentLanguage)
{
    if (contentLanguage) {
        const QString language = contentLanguage->trimmed();
        if (!language.isEmpty())
            m_core.wordTapAnalyticsLanguage = language;
    }
    co_return;
}

QCoro::Task<void> LearningConfigWordTapAnalyticsRuntime::trackWordTapModeUsed()
{
    if (m_core.isClosed() || m_core.wordTapUsedTracked ||
        m_core.state().wordTapMode != WordTapMode::selection) {
        co_return;
    }
    m_core.wordTapUsedTracked = true;
    const QString language =
        m_core.wordTapAnalyticsLanguage.value_or(m_core.state().contentLanguage);
    json::Object properties =
        wordTapEventProperties(WordTapMode::selection, std::nullopt, language);
    if (!m_core.env.capture)
        co_return;
    co_await sendWordTapEvent(m_core.env.capture, usedEventName(), std::move(properties));
}

void LearningConfigWordTapAnalyticsRuntime::_trackWordTapModeChangedRuntime(
    WordTapMode mode, WordTapMode previousMode)
{
    if (!m_core.env.capture)
        return;
    m_core.runDetached(sendWordTapEvent(m_core.env.capture, changedEventName(),
                                        wordTapEventProperties(mode, previousMode,
                                                               m_core.state().contentLanguage)),
                       QStringLiteral("word tap mode change event"));
}

} // namespace velmo
