#pragma once

// Switches a player to another media source after a playback error. Owned by the player screen,
// which calls use() with its inputs on every build and loads path() when changed() fires. The
// fallback tracker is made anew whenever the key values change, which also brings back the
// initial path, headers and video flag. While an adapter is given, its errors (and the one it is
// in already) ask the tracker for the next source, but only while the path is still the one in
// force when the adapter, tracker or transcript last changed; an error of a source already left
// is ignored, and one source asks at most once at a time.

#include "core/async/lifetime_guard.h"
#include "core/async/value_stream.h"
#include "core/player/adapter/t_player_adapter.h"
#include "core/utils/string_map.h"
#include "features/player/services/media_playback_source.h"
#include "shared/models/transcript/transcript.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmo {

// The failed sources of one player and the choice of the next one.
class MediaSourceFallbackTracker
{
public:
    virtual ~MediaSourceFallbackTracker() = default;
    // The next source to try after `error` on `path`, or none.
    virtual QCoro::Task<std::optional<MediaPlaybackSource>>
    next(std::optional<StringMap> headers, QString path, QString error,
         std::optional<Transcript> transcript) = 0;
};

using MediaSourceFallbackFactory = std::function<std::unique_ptr<MediaSourceFallbackTracker>()>;

struct MediaSourceFallbackInputs
{
    TPlayerAdapter *adapter = nullptr;
    bool initialIsVideo = false;
    QString initialPath;
    // A change starts a new fallback history.
    QVariantList keys;
    std::optional<Transcript> transcript;
    std::optional<StringMap> initialHeaders;
};

class MediaSourceFallbackHook : public QObject
{
    Q_OBJECT

public:
    MediaSourceFallbackHook(QObject &owner, MediaSourceFallbackFactory factory);
    ~MediaSourceFallbackHook() override;

    void use(const MediaSourceFallbackInputs &inputs);

    MediaSourceFallbackTracker *tracker() const { return m_tracker.get(); }
    const std::optional<StringMap> &headers() const { return m_headers; }
    bool isVideo() const { return m_isVideo; }
    const QString &path() const { return m_path; }

Q_SIGNALS:
    // The path, headers or video flag changed.
    void changed();

private:
    void handleError(const QString &error);
    QCoro::Task<void> askNext(QString error);

    MediaSourceFallbackFactory m_factory;
    // Shared with a request in flight, which may outlive a replaced tracker.
    std::shared_ptr<MediaSourceFallbackTracker> m_tracker;
    std::optional<QVariantList> m_keys;
    QString m_path;
    bool m_isVideo = false;
    std::optional<StringMap> m_headers;

    // What the error listener was set up for, and what it captured then.
    struct Watch
    {
        TPlayerAdapter *adapter = nullptr;
        const MediaSourceFallbackTracker *tracker = nullptr;
        std::optional<qint64> transcriptId;
        std::optional<QString> opus;
        bool operator==(const Watch &) const = default;
    };
    std::optional<Watch> m_watch;
    QString m_capturedPath;
    std::optional<StringMap> m_capturedHeaders;
    std::optional<Transcript> m_transcript;
    Subscription m_errors;
    bool m_asking = false;
    Generation m_generation;
    LifetimeGuard m_lifetime{"The media source fallback"};
};

} // namespace velmo
