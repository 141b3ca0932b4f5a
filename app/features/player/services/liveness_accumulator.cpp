#include "liveness_accumulator.h"

#include <algorithm>

namespace velmo {

LivenessAccumulator::LivenessAccumulator(Clock &clock, std::chrono::milliseconds maxGap)
    : m_maxGap(maxGap)
    , m_clock(clock)
{}

void LivenessAccumulator::onPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    if (playing)
        m_anchor = m_clock.monotonic();
    else
        m_anchor.reset();
    m_isPlaying = playing;
}

void LivenessAccumulator::onPositionEvent()
{
    if (!m_isPlaying)
        return;
    const std::chrono::nanoseconds now = m_clock.monotonic();
    accumulateUpTo(now);
    m_anchor = now;
}

qint64 LivenessAccumulator::drainMillis()
{
    const qint64 drained = m_accumulatedMs;
    m_accumulatedMs = 0;
    return drained;
}

void LivenessAccumulator::reset()
{
    m_isPlaying = false;
    m_anchor.reset();
    m_accumulatedMs = 0;
}

void LivenessAccumulator::reanchor()
{
    if (m_isPlaying)
        m_anchor = m_clock.monotonic();
}

void LivenessAccumulator::accumulateUpTo(std::chrono::nanoseconds time)
{
    if (!m_anchor)
        return;
    // Whole microseconds, then whole milliseconds, both truncated.
    const qint64 micros =
        std::chrono::duration_cast<std::chrono::microseconds>(time - *m_anchor).count();
    const qint64 millis = micros / 1000;
    if (millis > 0)
        m_accumulatedMs += std::min<qint64>(millis, m_maxGap.count());
}

} // namespace velmo
