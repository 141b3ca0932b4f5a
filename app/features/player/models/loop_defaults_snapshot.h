#pragma once

// The user's default loop settings: the loop a transcript starts in when it has no remembered
// loop of its own, the repeat counts and the pause between single-sentence repeats.

#include "features/player/models/learning_config_enums.h"

#include <QString>

#include <optional>

namespace velmo {

struct LoopDefaultsSnapshot
{
    // none, singleSentence or full.
    PlayLoopMode playLoopMode = PlayLoopMode::none;
    std::optional<int> singleSentenceLoopTargetCount;
    int singleSentenceLoopIntervalSeconds = 0;
    std::optional<int> fullLoopTargetCount;

    bool operator==(const LoopDefaultsSnapshot &) const = default;
    QString toString() const;
};

size_t qHash(const LoopDefaultsSnapshot &record, size_t seed = 0) noexcept;

} // namespace velmo
