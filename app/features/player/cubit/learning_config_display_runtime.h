#pragma once

// Display and study settings of the holder that the loop runtime uses: the play speed sent to
// the media adapter and the watch-playback observation reset.

namespace velmo {

struct LearningConfigCore;

class LearningConfigDisplayRuntime
{
public:
    explicit LearningConfigDisplayRuntime(LearningConfigCore &core)
        : m_core(core)
    {}

    // Sends the rate to the play loop's adapter through the control boundary, readiness not
    // required, without waiting; nothing without an adapter.
    void _applyPlaySpeedToCurrentAdapter(double speed);
    // Forgets what the watch observation has seen.
    void _resetWatchPlayback();
    // The display defaults of a watch step (set where practice steps are handled).
    void _applyWatchDisplayDefaults() {}

private:
    LearningConfigCore &m_core;
};

} // namespace velmo
