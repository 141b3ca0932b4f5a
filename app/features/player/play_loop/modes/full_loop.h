#pragma once

// What happens when a whole-media or segment loop reaches its end.

#include <QString>
#include <optional>

namespace velmo {

struct FullLoopState
{
    int playedCount = 0;
    std::optional<int> targetCount; // absent: unlimited

    bool operator==(const FullLoopState &) const = default;
};

size_t qHash(const FullLoopState &record, size_t seed = 0) noexcept;

struct FullLoopTransition
{
    FullLoopState next;
    bool shouldRestart = false;

    bool operator==(const FullLoopTransition &) const = default;
};

size_t qHash(const FullLoopTransition &record, size_t seed = 0) noexcept;

// Counts the finished play (also when unlimited) and restarts until the target is reached; at
// the target the count starts again at 0 and playback stays at the end.
FullLoopTransition decideFullLoopCompletion(const FullLoopState &state);

QString toString(const FullLoopState &state);
QString toString(const FullLoopTransition &transition);

} // namespace velmo
