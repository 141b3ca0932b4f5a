#include "core/player/platform/screen_awake.h"

#include <windows.h>

namespace velmo {

namespace {

// The execution state belongs to the thread; holds are counted so the last one ends it.
int g_holds = 0;

class ExecutionStateHold final : public ScreenAwakeHold
{
public:
    ExecutionStateHold()
    {
        if (g_holds++ == 0)
            m_supported = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED |
                                                  ES_SYSTEM_REQUIRED) != 0;
        else
            m_supported = true;
    }
    ~ExecutionStateHold() override
    {
        if (--g_holds == 0)
            SetThreadExecutionState(ES_CONTINUOUS);
    }
    bool isSupported() const override { return m_supported; }

private:
    bool m_supported = false;
};

} // namespace

std::unique_ptr<ScreenAwakeHold> holdScreenAwake(const QString &)
{
    return std::make_unique<ExecutionStateHold>();
}

} // namespace velmo
