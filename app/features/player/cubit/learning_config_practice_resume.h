#pragma once

// Where the user is in segment practice, kept per transcript (the cursor itself is handled with
// the practice flow; here the hooks the loop runtime calls).

#include "features/player/playback_runtime/playback_runtime_types.h"

#include <qcoro/qcorotask.h>

namespace velmo {

struct LearningConfigCore;

class LearningConfigPracticeResume
{
public:
    explicit LearningConfigPracticeResume(LearningConfigCore &core)
        : m_core(core)
    {}

    QCoro::Task<void> endPracticeResume();
    void _capturePracticeResumePosition(RuntimeDuration position)
    {
        static_cast<void>(position);
        static_cast<void>(m_core);
    }
    QCoro::Task<void> flushPracticeResume();

private:
    LearningConfigCore &m_core;
};

} // namespace velmo
