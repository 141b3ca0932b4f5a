#include "shared/storage/small_preference_stores.h"

#include "core/async/await_commit.h"
#include "core/async/lifetime_guard.h"
#include "shared/storage/ready_future.h"

namespace velmo {

namespace small_stores_detail {

QString storeKey(const char *name)
{
    return QLatin1String(name);
}

} // namespace small_stores_detail

using namespace small_stores_detail;

// Review prompt.

qint64 ReviewPromptStorage::studyActions() const
{
    return m_preferences.getInt(storeKey(kStudyActionsKey)).value_or(0);
}
bool ReviewPromptStorage::hasImported() const
{
    return m_preferences.getBool(storeKey(kHasImportedKey)).value_or(false);
}
qint64 ReviewPromptStorage::promptCount() const
{
    return m_preferences.getInt(storeKey(kCountKey)).value_or(0);
}
qint64 ReviewPromptStorage::lastShownMs() const
{
    return m_preferences.getInt(storeKey(kLastShownKey)).value_or(0);
}
std::optional<QString> ReviewPromptStorage::promptedVersion() const
{
    return m_preferences.getString(storeKey(kPromptedVersionKey));
}

QFuture<void> ReviewPromptStorage::incrementStudyAction()
{
    const qint64 current = studyActions();
    if (current >= kMaxStudyActions)
        return readyFuture();
    return m_preferences.setInt(storeKey(kStudyActionsKey), current + 1);
}

QFuture<void> ReviewPromptStorage::markImported()
{
    if (hasImported())
        return readyFuture();
    return m_preferences.setBool(storeKey(kHasImportedKey), true);
}

QCoro::Task<void> ReviewPromptStorage::recordPrompted(qint64 shownAtMs, QString version)
{
    const GuardedRef preferences(m_preferences);
    co_await awaitCommit(preferences->setInt(storeKey(kLastShownKey), shownAtMs));
    co_await awaitCommit(preferences->setString(storeKey(kPromptedVersionKey), version));
    // Counted over the store again, not through this view, which may be gone by now.
    const qint64 count = ReviewPromptStorage(*preferences).promptCount();
    co_await awaitCommit(preferences->setInt(storeKey(kCountKey), count + 1));
}

QCoro::Task<void> ReviewPromptStorage::clearAccountEligibility()
{
    const GuardedRef preferences(m_preferences);
    co_await awaitCommit(preferences->remove(storeKey(kStudyActionsKey)));
    co_await awaitCommit(preferences->remove(storeKey(kHasImportedKey)));
}

// Changelog.

QStringList ChangelogStorage::getShownVersions() const
{
    return m_preferences.getStringList(storeKey(kShownVersionsKey)).value_or(QStringList());
}

bool ChangelogStorage::hasVersionBeenShown(const QString &version) const
{
    return getShownVersions().contains(version);
}

QFuture<void> ChangelogStorage::markVersionAsShown(const QString &version)
{
    QStringList versions = getShownVersions();
    if (versions.contains(version))
        return readyFuture();
    versions.append(version);
    return m_preferences.setStringList(storeKey(kShownVersionsKey), versions);
}

// Clipboard links.

bool LinkImportClipboardStorage::hasHandledUrl(const QString &url) const
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return false;
    return m_preferences.getStringList(storeKey(kHandledUrlsKey))
        .value_or(QStringList())
        .contains(trimmed);
}

QFuture<void> LinkImportClipboardStorage::markHandledUrl(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return readyFuture();
    QStringList urls{trimmed};
    for (const QString &stored :
         m_preferences.getStringList(storeKey(kHandledUrlsKey)).value_or(QStringList())) {
        if (stored != trimmed)
            urls.append(stored);
    }
    return m_preferences.setStringList(storeKey(kHandledUrlsKey), urls.mid(0, kMaxUrls));
}

// Subtitle export colours.

QCoro::Task<QRgb> SubtitleExportColorStorage::colorOf(QString name, QRgb fallback) const
{
    PreferencesStore *preferences = co_await m_preferences();
    const std::optional<qint64> stored = preferences->getInt(name);
    if (!stored || *stored < 0 || *stored > 0xFFFFFFFFLL)
        co_return fallback;
    co_return QRgb(*stored);
}

QCoro::Task<void> SubtitleExportColorStorage::save(QString name, QRgb color)
{
    PreferencesStore *preferences = co_await m_preferences();
    co_await awaitCommit(preferences->setInt(name, qint64(color)));
}

QCoro::Task<QRgb> SubtitleExportColorStorage::getOriginalColor() const
{
    return colorOf(storeKey(kOriginalColorKey), kDefaultOriginalColor);
}
QCoro::Task<QRgb> SubtitleExportColorStorage::getTranslationColor() const
{
    return colorOf(storeKey(kTranslationColorKey), kDefaultTranslationColor);
}
QCoro::Task<void> SubtitleExportColorStorage::saveOriginalColor(QRgb color)
{
    return save(storeKey(kOriginalColorKey), color);
}
QCoro::Task<void> SubtitleExportColorStorage::saveTranslationColor(QRgb color)
{
    return save(storeKey(kTranslationColorKey), color);
}

// Last positions.

std::optional<qint64> VideoStorage::getLastPosition(const QString &mediaId) const
{
    return m_preferences.getInt(storeKey(kLastPositionPrefix) + mediaId);
}

QCoro::Task<bool> VideoStorage::addLastPosition(QString mediaId, qint64 positionSeconds)
{
    QCoro::Task<void> written =
        awaitCommit(m_preferences.setInt(storeKey(kLastPositionPrefix) + mediaId, positionSeconds));
    try {
        co_await std::move(written);
    } catch (const PreferencesError &) {
        co_return false;
    } catch (const CommitDroppedError &) {
        co_return false;
    }
    co_return true;
}

// Volatile-source notices.

bool VolatileSourceNoticeStorage::hasSeen(const QString &platform) const
{
    return m_preferences.getStringList(storeKey(kSeenPlatformsKey))
        .value_or(QStringList())
        .contains(platform);
}

QFuture<void> VolatileSourceNoticeStorage::markSeen(const QString &platform)
{
    QStringList platforms;
    for (const QString &seen :
         m_preferences.getStringList(storeKey(kSeenPlatformsKey)).value_or(QStringList())) {
        if (!platforms.contains(seen))
            platforms.append(seen);
    }
    if (!platforms.contains(platform))
        platforms.append(platform);
    return m_preferences.setStringList(storeKey(kSeenPlatformsKey), platforms);
}

QFuture<void> VolatileSourceNoticeStorage::clear()
{
    return m_preferences.remove(storeKey(kSeenPlatformsKey));
}

// Listen list progress.

std::optional<ListenListPlaybackProgress>
ListenListStorage::getPlaybackProgress(qint64 listId) const
{
    const std::optional<QString> text =
        m_preferences.getString(ListenListPlaybackProgress::storageKey(listId));
    if (!text)
        return std::nullopt;
    return ListenListPlaybackProgress::fromStoredText(text->toUtf8());
}

QFuture<void> ListenListStorage::savePlaybackProgress(qint64 listId, qint64 transcriptId,
                                                      const QString &transcriptName,
                                                      qint64 position, qint64 duration)
{
    const ListenListPlaybackProgress progress{transcriptId, transcriptName, position, duration,
                                              m_clock.now().toMSecsSinceEpoch()};
    return m_preferences.setString(ListenListPlaybackProgress::storageKey(listId),
                                   QString::fromUtf8(progress.toStoredText()));
}

QFuture<void> ListenListStorage::clearPlaybackProgress(qint64 listId)
{
    return m_preferences.remove(ListenListPlaybackProgress::storageKey(listId));
}

} // namespace velmo
