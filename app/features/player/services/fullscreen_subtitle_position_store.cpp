#include "features/player/services/fullscreen_subtitle_position_store.h"

#include "core/async/async_mutex.h"
#include "core/async/await_commit.h"

#include <algorithm>

namespace velmo {

namespace fullscreen_subtitle_position_detail {

// The two queues every store shares, one for loads and one for syncs.
AsyncMutex &loadQueue()
{
    static AsyncMutex queue;
    return queue;
}

AsyncMutex &syncQueue()
{
    static AsyncMutex queue;
    return queue;
}

} // namespace fullscreen_subtitle_position_detail

using namespace fullscreen_subtitle_position_detail;

QString fullscreenSubtitleProfile(TargetPlatform platform, const QSizeF &size)
{
    QString deviceClass;
    switch (platform) {
    case TargetPlatform::macOS:
    case TargetPlatform::windows:
    case TargetPlatform::linuxDesktop:
        deviceClass = QStringLiteral("desktop");
        break;
    case TargetPlatform::android:
    case TargetPlatform::fuchsia:
    case TargetPlatform::iOS:
        deviceClass = std::min(size.width(), size.height()) >= 600 ? QStringLiteral("tablet")
                                                                   : QStringLiteral("mobile");
        break;
    }
    return deviceClass + (size.width() > size.height() ? QStringLiteral("-landscape")
                                                       : QStringLiteral("-portrait"));
}

FullscreenSubtitlePositionStore::FullscreenSubtitlePositionStore(
    CurrentUser currentUser, LearningConfigStorageGetter storage,
    const TranscriptRepository &transcripts)
    : m_currentUser(std::move(currentUser))
    , m_storage(std::move(storage))
    , m_transcripts(transcripts)
{}

QCoro::Task<std::optional<FullscreenSubtitlePosition>>
FullscreenSubtitlePositionStore::loadLocal(FullscreenSubtitleScope scope)
{
    // The getter reaches only the preferences store, so it goes through the wait, not the store.
    const LearningConfigStorageGetter storage = m_storage;
    const AsyncMutex::Guard turn = co_await loadQueue().lock();
    if (std::optional<FullscreenSubtitlePosition> scoped =
            storage().getScopedFullscreenSubtitlePosition(scope))
        co_return scoped;
    const std::optional<std::pair<double, double>> legacy =
        storage().getFullscreenSubtitlePosition(scope.transcriptId);
    if (!legacy)
        co_return std::nullopt;
    const FullscreenSubtitlePosition moved{legacy->first, legacy->second, true};
    const QFuture<void> written = storage().saveScopedFullscreenSubtitlePosition(scope, moved);
    const QFuture<void> removed =
        storage().clearLegacyFullscreenSubtitlePosition(scope.transcriptId);
    co_await awaitCommit(written);
    co_await awaitCommit(removed);
    co_return moved;
}

bool FullscreenSubtitlePositionStore::isSignedInScope(const FullscreenSubtitleScope &scope) const
{
    return scope.userId && m_currentUser() == scope.userId;
}

QFuture<void> FullscreenSubtitlePositionStore::saveLocal(const FullscreenSubtitleScope &scope,
                                                         FullscreenSubtitlePosition position)
{
    position.pendingSync = true;
    return m_storage().saveScopedFullscreenSubtitlePosition(scope, position);
}

QCoro::Task<std::optional<FullscreenSubtitlePosition>>
FullscreenSubtitlePositionStore::sync(FullscreenSubtitleScope scope)
{
    const LearningConfigStorageGetter storage = m_storage;
    const TranscriptRepository &transcripts = m_transcripts;
    const LifetimeToken alive = m_lifetime.token();
    const AsyncMutex::Guard turn = co_await syncQueue().lock();

    const std::optional<FullscreenSubtitlePosition> local =
        storage().getScopedFullscreenSubtitlePosition(scope);
    if (!alive || !isSignedInScope(scope))
        co_return local;
    try {
        std::optional<FullscreenSubtitlePosition> taken;
        if (local && local->pendingSync) {
            co_await transcripts.saveFullscreenSubtitlePosition(*scope.userId, scope.transcriptId,
                                                                scope.profile, *local);
            taken = local;
        } else {
            taken = co_await transcripts.getFullscreenSubtitlePosition(scope.transcriptId,
                                                                       scope.profile);
        }
        // A position changed during the request stays as it is, pending for the next sync.
        if (taken && alive && isSignedInScope(scope) &&
            storage().getScopedFullscreenSubtitlePosition(scope) == local) {
            taken->pendingSync = false;
            co_await awaitCommit(storage().saveScopedFullscreenSubtitlePosition(scope, *taken));
        }
    } catch (...) {
        // Whatever failed stays as it was: a pending position is sent by the next sync.
    }
    co_return storage().getScopedFullscreenSubtitlePosition(scope);
}

} // namespace velmo
