#pragma once

// The one interface behind which every media engine of the learning player sits. Screens, the
// media session and the loop drive playback only through TPlayerAdapter and read it only from
// its stream, state and change-notifying values. What only some engines can do is offered by
// the capability interfaces below; callers reach it through the guarded operations
// (configureHttpHeaders, prepareVideoOutput, configureVolume), which do nothing for an adapter
// without the capability.
//
// Order of calls when an owner starts an adapter: create it; configureHttpHeaders;
// configureInitialPosition when there is a start position; prepareVideoOutput(adapter, true)
// for video; configureVolume; init(source). Controls, stream subscriptions and build() follow;
// dispose() ends it. The one who created an adapter disposes it.

#include "core/async/value_stream.h"
#include "core/json/json.h"
#include "core/utils/string_map.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

namespace velmo {

// Positions and lengths of media.
using MediaDuration = std::chrono::microseconds;

// The ten event streams through which an adapter publishes playback. Streams compare equal when
// they are views of the same source.
struct TPlayerStream
{
    Stream<bool> isReady;
    Stream<bool> isCompleted;
    Stream<bool> playing;
    Stream<MediaDuration> position;
    Stream<MediaDuration> duration;
    Stream<double> rate;
    Stream<std::optional<QString>> error;
    Stream<std::optional<int>> width;
    Stream<std::optional<int>> height;
    Stream<std::optional<QString>> title;

    bool operator==(const TPlayerStream &) const = default;
    // "TPlayerStream(isReady: Stream@0x..., isCompleted: ..., title: ...)"
    QString toString() const;
};

size_t qHash(const TPlayerStream &record, size_t seed = 0) noexcept;

// A snapshot of playback; zeros and not playing before anything was opened.
struct TPlayerState
{
    bool playing = false;
    MediaDuration position{0};
    MediaDuration duration{0};
    double rate = 1.0;
    std::optional<int> width;
    std::optional<int> height;

    bool operator==(const TPlayerState &) const = default;
    // "TPlayerState(playing: false, position: 0:00:00.000000, ..., height: null)"
    QString toString() const;
};

size_t qHash(const TPlayerState &record, size_t seed = 0) noexcept;

// The implementation a media session creates.
enum class RuvuzizUviruvAdapterType { youtube, omniVideoPlayer, youtubeMediaKit, mediaKit };

class TPlayerAdapter
{
public:
    virtual ~TPlayerAdapter() = default;

    // Opens the media (an address or file path; a YouTube address or id for the YouTube
    // adapters). A failure to open may be thrown.
    virtual QCoro::Task<void> init(QString source) = 0;
    // A new view of the video (or an empty view), owned by the caller; every view shows the
    // same engine.
    virtual QWidget *build(QWidget *parent = nullptr) = 0;
    // Where the coming init starts; called before init.
    virtual void configureInitialPosition(MediaDuration position) = 0;
    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    // Pauses when the adapter counts as playing, else plays.
    virtual QCoro::Task<void> playOrPause() = 0;
    virtual QCoro::Task<void> seek(MediaDuration position) = 0;
    virtual QCoro::Task<void> setRate(double rate) = 0;
    // Releases the engine and the value holders; a second call does nothing. Later commands
    // complete without effect.
    virtual void dispose() = 0;
    virtual bool isDisposed() const = 0;

    virtual TPlayerStream stream() const = 0;
    virtual TPlayerState state() const = 0;
    // The latest error text; none without an error or once disposed.
    virtual std::optional<QString> currentError() const = 0;

    // Fed through a 200 ms throttle.
    virtual const ValueNotifier<MediaDuration> &positionListenable() const = 0;
    virtual const ValueNotifier<MediaDuration> &durationListenable() const = 0;
    virtual const ValueNotifier<bool> &isReadyListenable() const = 0;
};

// Capabilities. configureInitialPosition is on every adapter.

class TPlayerVolumeController
{
public:
    virtual ~TPlayerVolumeController() = default;
    // A fraction from 0 to 1; values outside are clamped.
    virtual QCoro::Task<void> setVolume(double volume) = 0;
};

class TPlayerHttpHeadersConfigurer
{
public:
    virtual ~TPlayerHttpHeadersConfigurer() = default;
    // Sent with the media requests of the next open; none clears them.
    virtual void setHttpHeaders(std::optional<StringMap> headers) = 0;
};

class TPlayerVideoOutputPreparer
{
public:
    virtual ~TPlayerVideoOutputPreparer() = default;
    // Creates the native video output; with waitUntilReady it completes once the output exists.
    virtual QCoro::Task<void> prepareNativeVideoOutput(bool waitUntilReady) = 0;
    // Stop and restart video decoding and output while the audio goes on.
    virtual QCoro::Task<void> pauseVideoOutput() = 0;
    virtual QCoro::Task<void> resumeVideoOutput() = 0;
};

class TPlayerNativeDiagnostics
{
public:
    virtual ~TPlayerNativeDiagnostics() = default;
    // A new map on each read, keys in a fixed order.
    virtual json::Object diagnosticSnapshot() const = 0;
};

// The embedded YouTube web player's side of the control boundary: its commands fail with
// YoutubePlayerCommandCancelled once its player was replaced or disposed, and it reports the
// control failures the boundary hands it.
class YoutubeWebPlayerControl
{
public:
    virtual ~YoutubeWebPlayerControl() = default;
    virtual void reportControlFailure(std::exception_ptr failure, QString stackTrace) = 0;
};

// The web player was replaced or disposed during a command.
class YoutubePlayerCommandCancelled : public std::runtime_error
{
public:
    YoutubePlayerCommandCancelled()
        : std::runtime_error("YouTube player command cancelled")
    {}
};

// A wait that ran out of time, with its message.
class PlayerTimeoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The platform error code of a web view whose script evaluation in the page failed.
inline constexpr QLatin1StringView kWebViewScriptFailedCode{"javascript_evaluation_failed"};

// Guarded operations.

// setHttpHeaders for a TPlayerHttpHeadersConfigurer, else nothing.
void configureHttpHeaders(TPlayerAdapter &adapter, std::optional<StringMap> headers);
// prepareNativeVideoOutput for a TPlayerVideoOutputPreparer, else completes at once.
QCoro::Task<void> prepareVideoOutput(TPlayerAdapter &adapter, bool waitUntilReady = false);
// setVolume for a TPlayerVolumeController, else completes at once.
QCoro::Task<void> configureVolume(TPlayerAdapter &adapter, double volume);

// The one gate through which user and loop actions reach an adapter.
class PlayerControlBoundary
{
public:
    using Action = std::function<QCoro::Task<void>()>;

    // Ready, and for the YouTube web player also without an error.
    static bool controlsEnabled(const TPlayerAdapter &adapter);
    // Runs the action and answers whether it ran. Refused (false, not run): a disposed YouTube
    // web player, or controls not enabled while `requireReady`. A YouTube web player's cancelled
    // command answers false; its start-up time-out or failed script evaluation is reported
    // through reportControlFailure and answers false. Every other failure is rethrown.
    static QCoro::Task<bool> runControlAction(TPlayerAdapter &adapter, Action action,
                                              bool requireReady = true);
};

// The YouTube web player's start-up time-out: a PlayerTimeoutError with the message
// "YouTube player failed to initialize within 30 seconds.".
bool isYoutubeBridgeReadyTimeout(std::exception_ptr error);

} // namespace velmo
