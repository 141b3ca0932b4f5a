#pragma once

// The subtitle masks of the open transcript: binding the mask session to the media session's
// transcript, the mask switch, the normal and full-screen presentation, the masks to draw for a
// video surface, and the editing operations of the mask editing surface. Mask lists are saved on
// the server at the end of each gesture, on add, remove and finish, when masks are switched off
// and before the presentation changes; an empty list is never saved.

#include "features/player/cubit/ruvuziz_uviruv_state.h"
#include "shared/models/transcript/transcript.h"

#include <QList>
#include <QSizeF>

#include <optional>

namespace velmo {

struct LearningConfigCore;
struct SubtitleMaskSession;

class LearningConfigSubtitleMaskRuntime
{
public:
    explicit LearningConfigSubtitleMaskRuntime(LearningConfigCore &core)
        : m_core(core)
    {}

    void bindSubtitleMaskPlayerState(const RuvuzizUviruvState &state);
    // Leaves the mask entry of the open transcript.
    void leaveSubtitleMaskEntry();
    void setSubtitleMaskMode(SubtitleMaskMode mode);
    void toggleSubtitleMask();
    void setSubtitleMaskViewport(SubtitleMaskMode mode, QSizeF viewport);
    // The masks to draw: those of the mode fitted to the viewport while masks are shown in that
    // mode, else none.
    QList<SubtitleMask> resolveSubtitleMaskLayout(SubtitleMaskMode mode, QSizeF viewport) const;
    void selectSubtitleMask(int index, SubtitleMaskMode mode);
    void addSubtitleMask(SubtitleMaskMode mode);
    void updateSubtitleMask(int index, const SubtitleMask &mask, SubtitleMaskMode mode);
    void removeSubtitleMask(int index, SubtitleMaskMode mode);
    void endSubtitleMaskGesture(SubtitleMaskMode mode);
    void finishSubtitleMaskEditing(SubtitleMaskMode mode);

private:
    void bindEntry(bool hasSentences, bool isVideo, const std::optional<Transcript> &transcript);
    // Starts the server save of the mode's masks when there is a list to save.
    void saveModeMasks(const SubtitleMaskSession &session, SubtitleMaskMode mode);
    // The viewport of an editing operation, when editing is allowed and the size is known.
    std::optional<QSizeF> editableViewport(SubtitleMaskMode mode) const;
    void publishSession(const SubtitleMaskSession &session);

    LearningConfigCore &m_core;
};

} // namespace velmo
