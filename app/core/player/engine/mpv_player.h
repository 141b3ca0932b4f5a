#pragma once

// One media engine instance over the libmpv client API: one mpv handle, its observed properties
// as event streams, and its commands as coroutines. The engine runs on its own threads; its
// wakeup callback queues a drain of the event queue on the thread that made the player (the UI
// thread), where every stream event and command reply is delivered.
//
// The engine never reads a configuration file, runs scripts, calls out to a downloader or binds
// keys, and decodes in software. Request headers go to the engine as a string list (a header
// value may contain commas).
//
// dispose() ends the streams at once and shuts the engine down on a worker thread; a render
// context bound to the handle must be freed before (MpvVideoOutput::release).

#include "core/async/value_stream.h"
#include "core/json/json.h"
#include "core/utils/string_map.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

struct mpv_handle;
struct mpv_event;

namespace velmo {

using MpvDuration = std::chrono::microseconds;

// A failed engine call: the step and the engine's error text.
class MpvError : public std::runtime_error
{
public:
    MpvError(const QString &step, const QString &engineText)
        : std::runtime_error(QString(step + QStringLiteral(": ") + engineText).toStdString())
        , m_engineText(engineText)
    {}
    const QString &engineText() const { return m_engineText; }

private:
    QString m_engineText;
};

struct MpvPlayerOptions
{
    // The engine's "ao"; empty keeps its default. Tests pass "null".
    QString audioOutput;
    // Video goes to a render context (MpvVideoOutput); off: no video output at all ("vo=null"),
    // as for an audio-only player.
    bool videoOutput = true;
    // Further engine options, set before the engine starts.
    QList<std::pair<QByteArray, QByteArray>> extraOptions;
};

// One track of the engine's track list.
struct MpvTrack
{
    // "video", "audio", "sub".
    QString type;
    qint64 id = 0;
    bool selected = false;
    QString codec;
    std::optional<qint64> width;
    std::optional<qint64> height;

    QString toString() const;
};

// The engine's "video-params": width, height, display width and height, pixel format, ...; empty
// before a video frame is decoded.
struct MpvVideoParams
{
    json::Object values;

    std::optional<qint64> integer(const char *key) const;
    // Any of width, height, display width or display height is at least 1.
    bool hasSize() const;
    // The values as compact JSON.
    QString toString() const;
};

// What the video metadata watch reads of an engine.
class VideoPropertySource
{
public:
    virtual ~VideoPropertySource() = default;
    virtual const MpvVideoParams &videoParams() const = 0;
    virtual Stream<MpvVideoParams> videoParamsStream() const = 0;
    virtual std::optional<int> width() const = 0;
    virtual std::optional<int> height() const = 0;
    // "auto", "no" or a track id.
    virtual QString selectedVideoTrack() const = 0;
    virtual QString selectedAudioTrack() const = 0;
    virtual QList<MpvTrack> tracks() const = 0;
    virtual MpvDuration duration() const = 0;
    virtual bool playing() const = 0;
};

class MpvPlayer : public QObject, public VideoPropertySource
{
    Q_OBJECT

public:
    // Throws MpvError when the engine cannot be created or started.
    explicit MpvPlayer(MpvPlayerOptions options = {}, QObject *parent = nullptr);
    // Disposes when not done yet.
    ~MpvPlayer() override;

    // None once disposed.
    mpv_handle *handle() const { return m_handle; }
    bool isDisposed() const { return m_disposed; }

    // The state as last reported by the engine.
    bool playing() const override { return m_playing; }
    bool completed() const { return m_completed; }
    MpvDuration position() const { return m_position; }
    MpvDuration duration() const override { return m_duration; }
    double speed() const { return m_speed; }
    double volume() const { return m_volume; }
    bool buffering() const { return m_buffering; }
    std::optional<int> width() const override { return m_width; }
    std::optional<int> height() const override { return m_height; }
    const MpvVideoParams &videoParams() const override { return m_videoParams; }
    // Read from the engine now: the selected tracks ("auto", "no" or an id) and the list.
    QString selectedVideoTrack() const override;
    QString selectedAudioTrack() const override;
    QList<MpvTrack> tracks() const override;

    // Engine error texts: error lines of the engine's log, and the reason of a failed open that
    // wrote none.
    Stream<QString> errors() const { return m_errors.stream(); }
    Stream<MpvDuration> positionStream() const { return m_positionEvents.stream(); }
    Stream<MpvDuration> durationStream() const { return m_durationEvents.stream(); }
    Stream<bool> completedStream() const { return m_completedEvents.stream(); }
    Stream<bool> playingStream() const { return m_playingEvents.stream(); }
    Stream<double> rateStream() const { return m_rateEvents.stream(); }
    Stream<bool> bufferingStream() const { return m_bufferingEvents.stream(); }
    Stream<std::optional<int>> widthStream() const { return m_widthEvents.stream(); }
    Stream<std::optional<int>> heightStream() const { return m_heightEvents.stream(); }
    Stream<MpvVideoParams> videoParamsStream() const override
    {
        return m_videoParamsEvents.stream();
    }

    // Opens `url` in place of whatever is open, with the request headers, from `start`, playing
    // or paused; completes once the engine has opened it and throws MpvError when it cannot.
    QCoro::Task<void> open(QString url, std::optional<StringMap> headers,
                           std::optional<MpvDuration> start, bool play);
    QCoro::Task<void> play();
    QCoro::Task<void> pause();
    QCoro::Task<void> seek(MpvDuration position);
    QCoro::Task<void> setRate(double rate);
    // On the engine's percent scale.
    QCoro::Task<void> setVolume(double percent);
    // "auto", "no" or a track id.
    QCoro::Task<void> setVideoTrack(QString track);
    QCoro::Task<void> setSubtitleTrack(QString track);
    // A named engine property as text.
    QCoro::Task<void> setProperty(QByteArray name, QString value);
    QCoro::Task<QString> getProperty(QByteArray name);
    // Read now; empty when unavailable.
    QString propertyText(const char *name) const;

    // Ends the streams and every wait (which then throw MpvError), and shuts the engine down on a
    // worker thread; `finished` runs on this thread once it has. A second call does nothing.
    void dispose(std::function<void()> finished = {});

    // One engine event as the drain hands it over (for the drain, its tests and benchmark).
    void handleEvent(const mpv_event &event);

private:
    QCoro::Task<void> setAsync(QByteArray name, QString value, QString step);
    QCoro::Task<void> commandAsync(json::Object arguments, QString step);
    void settle(quint64 id, int status, QString text);
    void drain();
    void finishOpen(int status, QString text);
    void settleFailedOpen();

    mpv_handle *m_handle = nullptr;
    bool m_disposed = false;
    quint64 m_nextRequest = 0;
    // Requests waiting for their reply, and the open waiting for the media, by request id.
    std::map<quint64, std::shared_ptr<struct MpvPendingReply>> m_pending;
    std::shared_ptr<struct MpvPendingReply> m_open;
    bool m_errorSinceStart = false;
    // A failed open whose error lines may still be queued: status and the engine's reason.
    std::optional<std::pair<int, QString>> m_failedOpen;
    std::shared_ptr<struct MpvWakeupRelay> m_relay;

    bool m_playing = false;
    bool m_completed = false;
    MpvDuration m_position{0};
    MpvDuration m_duration{0};
    double m_speed = 1.0;
    double m_volume = 100.0;
    bool m_buffering = false;
    std::optional<int> m_width;
    std::optional<int> m_height;
    MpvVideoParams m_videoParams;

    StreamController<QString> m_errors;
    StreamController<MpvDuration> m_positionEvents;
    StreamController<MpvDuration> m_durationEvents;
    StreamController<bool> m_completedEvents;
    StreamController<bool> m_playingEvents;
    StreamController<double> m_rateEvents;
    StreamController<bool> m_bufferingEvents;
    StreamController<std::optional<int>> m_widthEvents;
    StreamController<std::optional<int>> m_heightEvents;
    StreamController<MpvVideoParams> m_videoParamsEvents;
};

} // namespace velmo
