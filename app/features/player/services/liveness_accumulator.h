#pragma once

// Adds up the milliseconds during which playback really ran, measured between the engine's
// position events: each gap between two events counts up to `maxGap`, so a stalled engine that
// stops sending positions while still "playing" adds at most that much. Time between the last
// position event and a stop is not counted.

#include "core/time/clock.h"

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace velmo {

class LivenessAccumulator
{
public:
    static constexpr std::chrono::milliseconds kDefaultMaxGap{2000};

    // The clock outlives the accumulator.
    explicit LivenessAccumulator(Clock &clock, std::chrono::milliseconds maxGap = kDefaultMaxGap);

    void onPlaying(bool playing);
    void onPositionEvent();
    // The milliseconds counted since the last drain; the count starts again from 0.
    qint64 drainMillis();
    void reset();
    // While playing, measuring starts again from now: the time before is dropped.
    void reanchor();

    bool isPlaying() const { return m_isPlaying; }
    qint64 accumulatedMs() const { return m_accumulatedMs; }

private:
    void accumulateUpTo(std::chrono::nanoseconds time);

    std::chrono::milliseconds m_maxGap;
    Clock &m_clock;
    bool m_isPlaying = false;
    std::optional<std::chrono::nanoseconds> m_anchor;
    qint64 m_accumulatedMs = 0;
};

} // namespace velmo
