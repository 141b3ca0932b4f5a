#pragma once

// Where the draggable subtitle sits in full-screen mode, per account, transcript and layout
// profile: kept in the preferences and reconciled with the server. The server's value wins while
// the device holds no unsent change, the device's while it holds one, and a change made during a
// request is never overwritten (it stays pending for the next sync).
//
// Loads of every instance run one after another, and so do syncs: two players, or a quick
// re-open, never interleave the reads and writes of one key.

#include "core/async/lifetime_guard.h"
#include "core/widgets/theme/theme.h"
#include "features/player/services/learning_config_preferences_store.h"
#include "shared/repository/transcript_repository.h"

#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

// The layout profile a position belongs to: "desktop" on the desktop platforms, else "tablet"
// from a shorter side of 600 and "mobile" below; then "-landscape" when wider than high, else
// "-portrait".
QString fullscreenSubtitleProfile(TargetPlatform platform, const QSizeF &size);

class FullscreenSubtitlePositionStore
{
public:
    // The signed-in user's id, or nothing.
    using CurrentUser = std::function<std::optional<QString>()>;

    // The repository outlives the store.
    FullscreenSubtitlePositionStore(CurrentUser currentUser, LearningConfigStorageGetter storage,
                                    const TranscriptRepository &transcripts);

    // The scope's stored position; without one, a position of the older per-transcript form is
    // moved to the scope (still to be sent) and given.
    QCoro::Task<std::optional<FullscreenSubtitlePosition>> loadLocal(FullscreenSubtitleScope scope);
    // Stores the position for the scope, to be sent.
    QFuture<void> saveLocal(const FullscreenSubtitleScope &scope,
                            FullscreenSubtitlePosition position);
    // Sends a position still to be sent, else takes the server's, unless the scope is not the
    // signed-in account's; gives the scope's stored position afterwards. Never fails.
    QCoro::Task<std::optional<FullscreenSubtitlePosition>> sync(FullscreenSubtitleScope scope);

private:
    // The scope belongs to the signed-in account. The user getter is the store owner's: it is
    // asked only while the store is there.
    bool isSignedInScope(const FullscreenSubtitleScope &scope) const;

    CurrentUser m_currentUser;
    LearningConfigStorageGetter m_storage;
    const TranscriptRepository &m_transcripts;
    LifetimeGuard m_lifetime{"The full-screen subtitle position store"};
};

} // namespace velmo
