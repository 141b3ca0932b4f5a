#pragma once

// Small stores that keep single facts between runs in the preferences store: the review prompt's
// counters, the changelog versions shown, the clipboard links already offered, the subtitle
// export colours, the last playback position per media item, the platforms whose volatile-source
// notice was seen and the playback progress per listen list. None keeps state of its own; reads
// of another kind of value than the key's own give the default; writes complete once stored.

#include "core/time/clock.h"
#include "shared/models/library/listen_list.h"
#include "shared/storage/preferences_store.h"

#include <QFuture>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

class ReviewPromptStorage
{
public:
    static constexpr char kStudyActionsKey[] = "review_prompt_study_actions";
    static constexpr char kHasImportedKey[] = "review_prompt_has_imported";
    static constexpr char kCountKey[] = "review_prompt_count";
    static constexpr char kLastShownKey[] = "review_prompt_last_shown_ms";
    static constexpr char kPromptedVersionKey[] = "review_prompt_prompted_version";
    static constexpr qint64 kMaxStudyActions = 5;

    explicit ReviewPromptStorage(PreferencesStore &preferences)
        : m_preferences(preferences)
    {}

    qint64 studyActions() const;
    bool hasImported() const;
    qint64 promptCount() const;
    qint64 lastShownMs() const;
    std::optional<QString> promptedVersion() const;

    // One more, up to 5.
    QFuture<void> incrementStudyAction();
    QFuture<void> markImported();
    QCoro::Task<void> recordPrompted(qint64 shownAtMs, QString version);
    // Forgets what made this account eligible; the last prompt's count, time and version stay.
    QCoro::Task<void> clearAccountEligibility();

private:
    PreferencesStore &m_preferences;
};

class ChangelogStorage
{
public:
    static constexpr char kShownVersionsKey[] = "changelog_shown_versions";

    explicit ChangelogStorage(PreferencesStore &preferences)
        : m_preferences(preferences)
    {}

    QStringList getShownVersions() const;
    bool hasVersionBeenShown(const QString &version) const;
    QFuture<void> markVersionAsShown(const QString &version);

private:
    PreferencesStore &m_preferences;
};

class LinkImportClipboardStorage
{
public:
    static constexpr char kHandledUrlsKey[] = "link_import_handled_clipboard_urls";
    static constexpr qsizetype kMaxUrls = 50;

    explicit LinkImportClipboardStorage(PreferencesStore &preferences)
        : m_preferences(preferences)
    {}

    bool hasHandledUrl(const QString &url) const;
    // The trimmed link goes to the front; the list keeps the 50 newest.
    QFuture<void> markHandledUrl(const QString &url);

private:
    PreferencesStore &m_preferences;
};

// Fetches the preferences instance on every call.
class SubtitleExportColorStorage
{
public:
    static constexpr char kOriginalColorKey[] = "subtitle_export_original_color";
    static constexpr char kTranslationColorKey[] = "subtitle_export_translation_color";
    static constexpr QRgb kDefaultOriginalColor = 0xFF1A1A1A;
    static constexpr QRgb kDefaultTranslationColor = 0xFF6B6B6B;

    using PreferencesSource = std::function<QCoro::Task<PreferencesStore *>()>;
    explicit SubtitleExportColorStorage(PreferencesSource preferences)
        : m_preferences(std::move(preferences))
    {}

    QCoro::Task<QRgb> getOriginalColor() const;
    QCoro::Task<QRgb> getTranslationColor() const;
    QCoro::Task<void> saveOriginalColor(QRgb color);
    QCoro::Task<void> saveTranslationColor(QRgb color);

private:
    QCoro::Task<QRgb> colorOf(QString key, QRgb fallback) const;
    QCoro::Task<void> save(QString key, QRgb color);

    PreferencesSource m_preferences;
};

class VideoStorage
{
public:
    static constexpr char kLastPositionPrefix[] = "video_last_position:";

    explicit VideoStorage(PreferencesStore &preferences)
        : m_preferences(preferences)
    {}

    // Whole seconds.
    std::optional<qint64> getLastPosition(const QString &mediaId) const;
    // Whether the store reported the write as done.
    QCoro::Task<bool> addLastPosition(QString mediaId, qint64 positionSeconds);

private:
    PreferencesStore &m_preferences;
};

class VolatileSourceNoticeStorage
{
public:
    static constexpr char kSeenPlatformsKey[] = "volatile_source_notice_seen_platforms";

    explicit VolatileSourceNoticeStorage(PreferencesStore &preferences)
        : m_preferences(preferences)
    {}

    bool hasSeen(const QString &platform) const;
    // Keeps the order in which platforms were first seen, each once.
    QFuture<void> markSeen(const QString &platform);
    QFuture<void> clear();

private:
    PreferencesStore &m_preferences;
};

class ListenListStorage
{
public:
    ListenListStorage(PreferencesStore &preferences, const Clock &clock)
        : m_preferences(preferences)
        , m_clock(clock)
    {}

    // Nothing when absent or damaged.
    std::optional<ListenListPlaybackProgress> getPlaybackProgress(qint64 listId) const;
    // Stamped with the current time.
    QFuture<void> savePlaybackProgress(qint64 listId, qint64 transcriptId,
                                       const QString &transcriptName, qint64 position,
                                       qint64 duration);
    QFuture<void> clearPlaybackProgress(qint64 listId);

private:
    PreferencesStore &m_preferences;
    const Clock &m_clock;
};

} // namespace velmo
