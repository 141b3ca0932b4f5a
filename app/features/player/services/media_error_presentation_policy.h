#pragma once

// How a media surface presents an engine error: at once, only when playback does not recover, or
// not at all; and the same message is not shown again within a few seconds.

#include "core/time/clock.h"

#include <QString>

#include <chrono>
#include <optional>

namespace velmo {

enum class MediaErrorPresentation { suppress, notify, awaitRecovery };

class MediaErrorPresentationPolicy
{
public:
    explicit MediaErrorPresentationPolicy(
        const Clock &now, std::chrono::milliseconds repeatWindow = std::chrono::seconds(5));

    // `suppressToast` when the source fallback takes the error over.
    static MediaErrorPresentation presentationFor(const QString &error, bool suppressToast);
    // False for the last notified message within the repeat window; otherwise remembers the
    // message and its time.
    bool shouldNotifyAgain(const QString &message);
    static bool didPlaybackRecover(std::chrono::microseconds position, bool isPlaying,
                                   std::chrono::microseconds errorPosition);

private:
    const Clock &m_now;
    std::chrono::milliseconds m_repeatWindow;
    std::optional<QString> m_lastMessage;
    std::optional<std::chrono::nanoseconds> m_lastNotifiedAt;
};

} // namespace velmo
