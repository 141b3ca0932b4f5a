#pragma once

// Which source a player opens first for a transcript, and which it opens next when the engine
// reports that the current one cannot be played. A transcript's media may be reachable as a file
// on this machine, a platform address that expires (re-resolved by VolatilePlaybackUrlResolver),
// the video on the CDN, its audio, or the transcript's own subtitle audio (its Opus file).

#include "features/hooks/media_source_fallback_hook.h"
#include "features/player/services/media_playback_source.h"
#include "shared/models/transcript/transcript.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

class VolatilePlaybackUrlResolver;

class MediaPlaybackSourceResolver
{
public:
    MediaPlaybackSourceResolver() = delete;

    // The first source to open, or none. Without a resolver the shared one is asked (none while
    // none is bound).
    static QCoro::Task<std::optional<MediaPlaybackSource>>
    resolveInitial(Transcript transcript, VolatilePlaybackUrlResolver *resolver = nullptr);

    // The transcript must be played from its own subtitle audio.
    static bool requiresSubtitleAudioSource(const Transcript &transcript);
    static std::optional<QString> subtitleAudioUrlForTranscript(const Transcript &transcript);
    // Distinct absolute audio addresses, in the order they are tried.
    static QStringList remoteAudioUrlsForTranscript(const Transcript &transcript);
    static std::optional<QString> remoteAudioUrlForTranscript(const Transcript &transcript);
    static std::optional<QString> cloudVideoUrlForTranscript(const Transcript &transcript);
    // "server-media" for server-managed media, else the platform when it can be re-resolved.
    static std::optional<QString> shortVideoPlatform(const Transcript &transcript);

    struct VolatileOptions
    {
        bool allowServerFallbackWhenUnplayable = false;
        bool forceRefresh = false;
    };
    static QCoro::Task<std::optional<MediaPlaybackSource>>
    volatileVideoSourceForTranscript(Transcript transcript, VolatilePlaybackUrlResolver *resolver,
                                     VolatileOptions options);
    static QCoro::Task<std::optional<MediaPlaybackSource>>
    volatileVideoSourceForTranscript(Transcript transcript, VolatilePlaybackUrlResolver *resolver)
    {
        return volatileVideoSourceForTranscript(std::move(transcript), resolver, {});
    }

    // The next source that is not volatile after `failedUrl`, or none.
    static std::optional<MediaPlaybackSource> resolveRemoteFallback(const QString &failedUrl,
                                                                    const QSet<QString> &failedUrls,
                                                                    const Transcript &transcript);

    // A local file can be read: it exists, is longer than zero and one byte reads. Never throws.
    static bool isReadableLocalFile(const QString &path);
};

// The failed sources of one player screen and the choice of the next one. It only grows: a
// failed address, a source answered for and the one re-resolution of the volatile address are
// never taken back.
class MediaSourceFallback final : public MediaSourceFallbackTracker
{
public:
    // Without a resolver the shared one is used.
    explicit MediaSourceFallback(VolatilePlaybackUrlResolver *volatileResolver = nullptr);

    QCoro::Task<std::optional<MediaPlaybackSource>>
    next(std::optional<StringMap> headers, QString url, QString error,
         std::optional<Transcript> transcript) override;

    // Whether an error message may be held back because another source exists. Changes nothing.
    bool shouldSuppressToast(const std::optional<QString> &url, const QString &error,
                             const std::optional<Transcript> &transcript,
                             const std::optional<Transcript> &fallbackTranscript) const;

    const QSet<QString> &failedUrls() const { return m_failedUrls; }
    bool volatileRefreshUsed() const { return m_volatileRefreshUsed; }

private:
    void markFailed(const QString &url, const QString &error, const Transcript &transcript);

    VolatilePlaybackUrlResolver *m_volatileResolver;
    QSet<QString> m_failedUrls;
    QSet<QString> m_triedIdentities;
    bool m_volatileRefreshUsed = false;
};

} // namespace velmo
