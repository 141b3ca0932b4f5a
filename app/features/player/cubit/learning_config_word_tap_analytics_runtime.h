#pragma once

// Product events about the word-tap mode: every change of the mode, and the first tap on a word
// in selection mode of a player route.

#include "features/player/models/learning_config_enums.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

struct LearningConfigCore;

class LearningConfigWordTapAnalyticsRuntime
{
public:
    static QString usedEventName() { return QStringLiteral("word_tap_mode_used"); }
    static QString changedEventName() { return QStringLiteral("word_tap_mode_changed"); }

    explicit LearningConfigWordTapAnalyticsRuntime(LearningConfigCore &core)
        : m_core(core)
    {}

    // Remembers the language the events carry; a missing or blank one keeps the last.
    QCoro::Task<void> trackWordTapModeActive(std::optional<QString> contentLanguage);
    // Once per holder, and only in selection mode; completes when the event is handed over.
    QCoro::Task<void> trackWordTapModeUsed();
    // Reports a change of the mode (not awaited).
    void _trackWordTapModeChangedRuntime(WordTapMode mode, WordTapMode previousMode);

private:
    LearningConfigCore &m_core;
};

} // namespace velmo
