#pragma once

// What happens when an A-B range loop reaches its end.

#include <QString>
#include <optional>

namespace velmo {

struct AbLoopState
{
    int playedCount = 0;
    std::optional<int> targetCount; // absent: unlimited

    bool operator==(const AbLoopState &) const = default;
};

size_t qHash(const AbLoopState &record, size_t seed = 0) noexcept;

struct AbLoopTransition
{
    AbLoopState next;
    bool persistCount = false;
    bool shouldPause = false;

    bool operator==(const AbLoopTransition &) const = default;
};

size_t qHash(const AbLoopTransition &record, size_t seed = 0) noexcept;

// An unlimited loop keeps its count and plays on; a counted one counts up to its target, then
// starts again at 0 and pauses.
AbLoopTransition decideAbLoopReachedEnd(const AbLoopState &state);

QString toString(const AbLoopState &state);
QString toString(const AbLoopTransition &transition);

} // namespace velmo
