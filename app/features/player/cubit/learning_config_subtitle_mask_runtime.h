#pragma once

// The subtitle mask entry of the holder (the mask editing itself is handled with the masks).

namespace velmo {

struct LearningConfigCore;

class LearningConfigSubtitleMaskRuntime
{
public:
    explicit LearningConfigSubtitleMaskRuntime(LearningConfigCore &core)
        : m_core(core)
    {}

    // Leaves the mask entry of the open transcript.
    void leaveSubtitleMaskEntry() { static_cast<void>(m_core); }

private:
    LearningConfigCore &m_core;
};

} // namespace velmo
