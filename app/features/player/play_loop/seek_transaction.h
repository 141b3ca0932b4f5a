#pragma once

// The seek the learning configuration holder keeps while a manual seek in single-sentence mode
// is in flight: it has landed once a position comes near its target.

#include "features/player/playback_runtime/playback_runtime_types.h"

#include <variant>

namespace velmo {

enum class SeekInitiator { manual };

struct ArrivalNearPosition
{
    static constexpr RuntimeDuration kDefaultTolerance{250'000};

    RuntimeDuration target{};
    RuntimeDuration tolerance = kDefaultTolerance;

    // True when the position is at most `tolerance` from the target, both in whole milliseconds.
    bool isSatisfiedBy(RuntimeDuration position) const;

    bool operator==(const ArrivalNearPosition &) const = default;
};

size_t qHash(const ArrivalNearPosition &record, size_t seed = 0) noexcept;

// One kind for now; a variant so that further conditions fit in without changing callers.
class ArrivalCondition
{
public:
    ArrivalCondition(ArrivalNearPosition nearPosition)
        : m_value(nearPosition)
    {}

    static ArrivalCondition nearPosition(RuntimeDuration target)
    {
        return ArrivalNearPosition{target, ArrivalNearPosition::kDefaultTolerance};
    }

    bool isSatisfiedBy(RuntimeDuration position) const;
    template<typename T>
    const T *as() const
    {
        return std::get_if<T>(&m_value);
    }

    bool operator==(const ArrivalCondition &) const = default;

private:
    std::variant<ArrivalNearPosition> m_value;
};

size_t qHash(const ArrivalCondition &record, size_t seed = 0) noexcept;

struct SeekTransaction
{
    SeekInitiator initiator = SeekInitiator::manual;
    ArrivalCondition arrival;
    bool requirePlaying = false;

    bool operator==(const SeekTransaction &) const = default;
};

size_t qHash(const SeekTransaction &record, size_t seed = 0) noexcept;

QString toString(const ArrivalCondition &arrival);
QString toString(const SeekTransaction &transaction);

} // namespace velmo
