#include "features/player/services/media_error_presentation_policy.h"

#include "core/player/media_player_error_handler.h"

namespace velmo {

MediaErrorPresentationPolicy::MediaErrorPresentationPolicy(const Clock &now,
                                                           std::chrono::milliseconds repeatWindow)
    : m_now(now)
    , m_repeatWindow(repeatWindow)
{}

MediaErrorPresentation MediaErrorPresentationPolicy::presentationFor(const QString &error,
                                                                     bool suppressToast)
{
    if (suppressToast)
        return MediaErrorPresentation::suppress;
    if (MediaPlayerErrorHandler::isFatal(error))
        return MediaErrorPresentation::notify;
    if (MediaPlayerErrorHandler::isLikelyTransient(error) ||
        MediaPlayerErrorHandler::isTrackDecoderInitFailure(error))
        return MediaErrorPresentation::awaitRecovery;
    return MediaErrorPresentation::notify;
}

bool MediaErrorPresentationPolicy::shouldNotifyAgain(const QString &message)
{
    const auto now = m_now.monotonic();
    if (m_lastMessage == message && m_lastNotifiedAt && now - *m_lastNotifiedAt < m_repeatWindow)
        return false;
    m_lastMessage = message;
    m_lastNotifiedAt = now;
    return true;
}

bool MediaErrorPresentationPolicy::didPlaybackRecover(std::chrono::microseconds position,
                                                      bool isPlaying,
                                                      std::chrono::microseconds errorPosition)
{
    return isPlaying || position - errorPosition > std::chrono::milliseconds(500);
}

} // namespace velmo
