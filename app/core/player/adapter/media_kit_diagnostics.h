#pragma once

// What the engine adapter records for diagnosis besides its phases: the redaction of media
// addresses in reports, and the watch that notices a video that opens but never gets a picture.

#include "core/player/engine/mpv_player.h"
#include "core/time/clock.h"
#include "shared/services/crash_reporting/crash_reporter.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace velmo {

// The address with the values of its secret-bearing query parameters replaced by "[REDACTED]"
// (one value per such key) and its user-info masked: the keys "access_token", "adtoken", "sig",
// "signature", "url" when a "sig" key is present, and every key whose lower-case name contains
// "token", "sig", "secret", "password", "auth", "credential" or "policy". Text that is not an
// address, or has nothing to redact, is returned unchanged.
QString redactMediaUrlForDiagnostics(const QString &url);

// The text with every address in it passed through redactMediaUrlForDiagnostics.
QString redactMediaUrlsInText(const QString &text);

// Whether the engine's tracks hold a video track of its own (not the "auto" or "no" choice).
bool hasConcreteVideoTrack(const QList<MpvTrack> &tracks);

// Watches an opened video for its first picture size. When none arrives within the timeout
// (15 s) while the output is not paused, and the media has a video track, it reports one
// "Media video metadata stall" (warning, tag "media.stall" = "video_metadata_timeout", context
// "media_player_stall"). Media without a video track count as ready.
class VideoMetadataWatch
{
public:
    struct Context
    {
        std::function<bool()> videoOutputPaused;
        std::function<std::optional<QString>()> mediaUrl;
        bool hardwareAcceleration = false;
        // The metadata became ready (the adapter refreshes its decoder properties).
        std::function<void()> onReady;
    };

    static constexpr std::chrono::milliseconds kTimeout{15'000};

    VideoMetadataWatch(Clock &clock, CrashReporter &reporter, const VideoPropertySource &source,
                       Context context, std::chrono::milliseconds timeout = kTimeout);

    // Cancels the subscription and the timer; not ready again.
    void reset();
    // Marks ready at once when the source already has a size, else subscribes and arms the
    // timer. Nothing while watching or ready.
    void start();
    bool isReady() const { return m_ready; }
    bool isWatching() const { return m_subscription.isActive(); }

    // The stall data, keys in order.
    json::Object stallData() const;

private:
    void markReady();
    void onTimeout();

    Clock &m_clock;
    CrashReporter &m_reporter;
    const VideoPropertySource &m_source;
    Context m_context;
    std::chrono::milliseconds m_timeout;
    bool m_ready = false;
    Subscription m_subscription;
    std::unique_ptr<ScheduledTimer> m_timer;
};

} // namespace velmo
