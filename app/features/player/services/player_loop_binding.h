#pragma once

// How a player page runs the learning holder's play loop on its media session: once the session
// is ready, the loop is started with the session's adapter and sentences and with the page's
// callbacks: seeks through the session, pauses through its control boundary (readiness not
// required), segment completion, and a resume 100 ms after the loop asks for it, carried out
// only while no pause was requested meanwhile, the player generation is unchanged and the page
// is still shown.

#include "core/time/clock.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo {

class LearningConfigCubit;
class RuvuzizUviruvCubit;

class PlayerLoopBinding
{
public:
    static constexpr std::chrono::milliseconds kResumeDelay{100};

    // Every reference outlives the binding.
    PlayerLoopBinding(LearningConfigCubit &learning, RuvuzizUviruvCubit &session, Clock &clock,
                      std::function<bool()> isPageShown);
    ~PlayerLoopBinding();
    PlayerLoopBinding(const PlayerLoopBinding &) = delete;
    PlayerLoopBinding &operator=(const PlayerLoopBinding &) = delete;

    // Starts (or restarts) the loop on the session's active adapter; false without one.
    bool start();
    // Stops the loop; a resume still waiting is dropped.
    void stop();

private:
    void scheduleResume();

    LearningConfigCubit &m_learning;
    RuvuzizUviruvCubit &m_session;
    Clock &m_clock;
    std::function<bool()> m_isPageShown;
    std::vector<std::unique_ptr<ScheduledTimer>> m_resumes;
};

} // namespace velmo
