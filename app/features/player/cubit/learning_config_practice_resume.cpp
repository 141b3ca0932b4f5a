#include "features/player/cubit/learning_config_practice_resume.h"

#include "features/player/cubit/learning_config_core.h"

namespace velmo {

QCoro::Task<void> LearningConfigPracticeResume::endPracticeResume()
{
    static_cast<void>(m_core);
    co_return;
}

QCoro::Task<void> LearningConfigPracticeResume::flushPracticeResume()
{
    co_return;
}

} // namespace velmo
