#include "core/player/engine/mpv_player.h"

#include "core/player/engine/mpv_node.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <mpv/client.h>

#include <atomic>
#include <clocale>
#include <coroutine>
#include <utility>

namespace velmo {

// The engine calls the wakeup callback from its own threads; the relay forwards it to the
// player's thread as one queued drain while the player lives.
struct MpvWakeupRelay
{
    QMutex mutex;
    QPointer<MpvPlayer> player;
    std::atomic<bool> queued{false};
    std::function<void()> drain;

    static void wakeup(void *data)
    {
        auto *relay = static_cast<MpvWakeupRelay *>(data);
        if (relay->queued.exchange(true))
            return;
        QMutexLocker lock(&relay->mutex);
        if (MpvPlayer *target = relay->player.data()) {
            QMetaObject::invokeMethod(
                target,
                [relay] {
                    relay->queued = false;
                    if (relay->drain)
                        relay->drain();
                },
                Qt::QueuedConnection);
        }
    }
};

// A request waiting for the engine's reply. The waiting coroutine resumes from the event loop,
// never inside the drain, so a waiter may dispose the player.
struct MpvPendingReply
{
    bool settled = false;
    int status = 0;
    QString text;
    std::coroutine_handle<> waiter;

    void settle(int replyStatus, QString replyText)
    {
        if (settled)
            return;
        settled = true;
        status = replyStatus;
        text = std::move(replyText);
        if (auto handle = std::exchange(waiter, nullptr))
            QTimer::singleShot(0, QCoreApplication::instance(), [handle] { handle.resume(); });
    }
};

namespace mpv_player_detail {

// Holds no ownership: the waiting coroutine keeps the reply alive in a local of its own (a
// shared pointer in a temporary of a co_await expression is not safe with every compiler).
struct ReplyAwaiter
{
    MpvPendingReply *pending;

    bool await_ready() const noexcept { return pending->settled; }
    void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
    void await_resume() const noexcept {}
};

} // namespace mpv_player_detail

using mpv_player_detail::ReplyAwaiter;

namespace {

constexpr int kDisposedStatus = MPV_ERROR_UNINITIALIZED;

enum ObservedProperty : quint64 {
    kTimePos = 1,
    kDuration,
    kEofReached,
    kPause,
    kSpeed,
    kWidth,
    kHeight,
    kVideoParams,
    kPausedForCache,
    kVolume,
};

QString engineText(int status)
{
    return QString::fromUtf8(mpv_error_string(status));
}

MpvDuration fromSeconds(double seconds)
{
    return MpvDuration(qint64(seconds * 1'000'000.0));
}

QString secondsText(MpvDuration duration)
{
    return QString::number(double(duration.count()) / 1'000'000.0, 'f', 6);
}

MpvVideoParams videoParamsFrom(const mpv_node *node)
{
    MpvVideoParams params;
    if (node && node->format == MPV_FORMAT_NODE_MAP) {
        const json::Value value = mpvNodeToJson(*node);
        if (value.is_object())
            params.values = value.as_object();
    }
    return params;
}

} // namespace

QString MpvTrack::toString() const
{
    QString text = type + QLatin1Char('#') + QString::number(id);
    if (!codec.isEmpty())
        text += QLatin1Char(' ') + codec;
    if (width && height)
        text += QStringLiteral(" %1x%2").arg(*width).arg(*height);
    if (selected)
        text += QStringLiteral(" selected");
    return text;
}

std::optional<qint64> MpvVideoParams::integer(const char *key) const
{
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    if (it->value().is_int64())
        return it->value().as_int64();
    if (it->value().is_double())
        return qint64(it->value().as_double());
    return std::nullopt;
}

bool MpvVideoParams::hasSize() const
{
    for (const char *key : {"w", "h", "dw", "dh"}) {
        if (integer(key).value_or(0) >= 1)
            return true;
    }
    return false;
}

QString MpvVideoParams::toString() const
{
    return json::toQString(boost::json::serialize(values));
}

MpvPlayer::MpvPlayer(MpvPlayerOptions options, QObject *parent)
    : QObject(parent)
{
    // The engine parses numbers with the C locale and refuses to start under another one.
    std::setlocale(LC_NUMERIC, "C");
    m_handle = mpv_create();
    if (!m_handle)
        throw MpvError(QStringLiteral("create"), QStringLiteral("no engine instance"));
    QList<std::pair<QByteArray, QByteArray>> settings = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osc", "no"},
        {"terminal", "no"},
        {"hwdec", "no"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        {"pause", "yes"},
        {"vo", options.videoOutput ? "libmpv" : "null"},
    };
    if (!options.audioOutput.isEmpty())
        settings.append({"ao", options.audioOutput.toUtf8()});
    settings.append(options.extraOptions);
    for (const auto &[name, value] : settings) {
        if (const int status = mpv_set_option_string(m_handle, name.constData(), value.constData());
            status < 0) {
            mpv_terminate_destroy(std::exchange(m_handle, nullptr));
            throw MpvError(QStringLiteral("option ") + QString::fromUtf8(name), engineText(status));
        }
    }
    if (const int status = mpv_initialize(m_handle); status < 0) {
        mpv_terminate_destroy(std::exchange(m_handle, nullptr));
        throw MpvError(QStringLiteral("initialize"), engineText(status));
    }
    mpv_request_log_messages(m_handle, "error");
    mpv_observe_property(m_handle, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, kSpeed, "speed", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_handle, kWidth, "width", MPV_FORMAT_INT64);
    mpv_observe_property(m_handle, kHeight, "height", MPV_FORMAT_INT64);
    mpv_observe_property(m_handle, kVideoParams, "video-params", MPV_FORMAT_NODE);
    mpv_observe_property(m_handle, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(m_handle, kVolume, "volume", MPV_FORMAT_DOUBLE);

    m_relay = std::make_shared<MpvWakeupRelay>();
    m_relay->player = this;
    m_relay->drain = [this] { drain(); };
    mpv_set_wakeup_callback(m_handle, &MpvWakeupRelay::wakeup, m_relay.get());
}

MpvPlayer::~MpvPlayer()
{
    dispose();
}

void MpvPlayer::dispose(std::function<void()> finished)
{
    if (m_disposed)
        return;
    m_disposed = true;
    mpv_handle *handle = std::exchange(m_handle, nullptr);
    mpv_set_wakeup_callback(handle, nullptr, nullptr);
    {
        QMutexLocker lock(&m_relay->mutex);
        m_relay->player = nullptr;
        m_relay->drain = nullptr;
    }
    for (auto &[id, pending] : std::exchange(m_pending, {}))
        pending->settle(kDisposedStatus, QStringLiteral("the engine was disposed"));
    if (auto open = std::exchange(m_open, nullptr))
        open->settle(kDisposedStatus, QStringLiteral("the engine was disposed"));
    m_errors.close();
    m_positionEvents.close();
    m_durationEvents.close();
    m_completedEvents.close();
    m_playingEvents.close();
    m_rateEvents.close();
    m_bufferingEvents.close();
    m_widthEvents.close();
    m_heightEvents.close();
    m_videoParamsEvents.close();
    // The relay lives until the engine has ended: its callback may still be running.
    std::shared_ptr<MpvWakeupRelay> relay = m_relay;
    QPointer<QObject> context = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([handle, relay, finished = std::move(finished), context] {
        mpv_terminate_destroy(handle);
        if (finished && context) {
            QMetaObject::invokeMethod(context, finished, Qt::QueuedConnection);
        }
    });
}

void MpvPlayer::drain()
{
    const QPointer<MpvPlayer> alive(this);
    while (alive && !m_disposed) {
        mpv_event *event = mpv_wait_event(m_handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE) {
            settleFailedOpen();
            return;
        }
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        const bool present = property->format != MPV_FORMAT_NONE && property->data;
        switch (event.reply_userdata) {
        case kTimePos:
            if (present) {
                m_position = fromSeconds(*static_cast<const double *>(property->data));
                m_positionEvents.add(m_position);
            }
            break;
        case kDuration:
            if (present) {
                m_duration = fromSeconds(*static_cast<const double *>(property->data));
                m_durationEvents.add(m_duration);
            }
            break;
        case kEofReached:
            m_completed = present && *static_cast<const int *>(property->data) != 0;
            m_completedEvents.add(m_completed);
            break;
        case kPause:
            if (present) {
                m_playing = *static_cast<const int *>(property->data) == 0;
                m_playingEvents.add(m_playing);
            }
            break;
        case kSpeed:
            if (present) {
                m_speed = *static_cast<const double *>(property->data);
                m_rateEvents.add(m_speed);
            }
            break;
        case kWidth:
        case kHeight: {
            std::optional<int> size;
            if (present)
                size = int(*static_cast<const int64_t *>(property->data));
            if (event.reply_userdata == kWidth) {
                m_width = size;
                m_widthEvents.add(size);
            } else {
                m_height = size;
                m_heightEvents.add(size);
            }
            break;
        }
        case kVideoParams:
            m_videoParams =
                videoParamsFrom(present ? static_cast<const mpv_node *>(property->data) : nullptr);
            m_videoParamsEvents.add(m_videoParams);
            break;
        case kPausedForCache:
            if (present) {
                m_buffering = *static_cast<const int *>(property->data) != 0;
                m_bufferingEvents.add(m_buffering);
            }
            break;
        case kVolume:
            if (present)
                m_volume = *static_cast<const double *>(property->data);
            break;
        default:
            break;
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        if (message->log_level > MPV_LOG_LEVEL_ERROR)
            break;
        const QString text = QString::fromUtf8(message->text).trimmed();
        if (text.isEmpty())
            break;
        m_errorSinceStart = true;
        m_errors.add(text);
        break;
    }
    case MPV_EVENT_START_FILE:
        m_errorSinceStart = false;
        m_failedOpen.reset();
        break;
    case MPV_EVENT_FILE_LOADED:
        finishOpen(0, QString());
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            // The engine hands out its queued events before its log lines, so the error lines
            // of this failure may still follow: decided once the queue is empty.
            m_failedOpen = {end->error < 0 ? end->error : MPV_ERROR_LOADING_FAILED,
                            engineText(end->error)};
        } else if (end->reason == MPV_END_FILE_REASON_STOP ||
                   end->reason == MPV_END_FILE_REASON_QUIT) {
            finishOpen(MPV_ERROR_LOADING_FAILED, QStringLiteral("the open was stopped"));
        }
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        QString text;
        if (event.event_id == MPV_EVENT_GET_PROPERTY_REPLY && event.error >= 0) {
            const auto *property = static_cast<const mpv_event_property *>(event.data);
            if (property->format == MPV_FORMAT_STRING && property->data)
                text = QString::fromUtf8(*static_cast<char *const *>(property->data));
        } else if (event.error < 0) {
            text = engineText(event.error);
        }
        settle(event.reply_userdata, event.error, text);
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::settleFailedOpen()
{
    if (!m_failedOpen)
        return;
    const auto [status, reason] = *std::exchange(m_failedOpen, std::nullopt);
    if (!m_errorSinceStart)
        m_errors.add(reason);
    finishOpen(status, reason);
}

void MpvPlayer::settle(quint64 id, int status, QString text)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    const std::shared_ptr<MpvPendingReply> pending = it->second;
    m_pending.erase(it);
    pending->settle(status, std::move(text));
}

void MpvPlayer::finishOpen(int status, QString text)
{
    if (auto open = std::exchange(m_open, nullptr))
        open->settle(status, std::move(text));
}

QCoro::Task<void> MpvPlayer::setAsync(QByteArray name, QString value, QString step)
{
    if (m_disposed)
        throw MpvError(step, engineText(kDisposedStatus));
    auto pending = std::make_shared<MpvPendingReply>();
    const quint64 id = ++m_nextRequest;
    m_pending.emplace(id, pending);
    const QByteArray text = value.toUtf8();
    const char *data = text.constData();
    if (const int status =
            mpv_set_property_async(m_handle, id, name.constData(), MPV_FORMAT_STRING, &data);
        status < 0) {
        m_pending.erase(id);
        throw MpvError(step, engineText(status));
    }
    co_await ReplyAwaiter{pending.get()};
    if (pending->status < 0)
        throw MpvError(step, pending->text);
}

QCoro::Task<void> MpvPlayer::commandAsync(json::Object arguments, QString step)
{
    if (m_disposed)
        throw MpvError(step, engineText(kDisposedStatus));
    auto pending = std::make_shared<MpvPendingReply>();
    const quint64 id = ++m_nextRequest;
    m_pending.emplace(id, pending);
    MpvNodeTree tree;
    mpv_node node = tree.build(json::Value(std::move(arguments)));
    if (const int status = mpv_command_node_async(m_handle, id, &node); status < 0) {
        m_pending.erase(id);
        throw MpvError(step, engineText(status));
    }
    co_await ReplyAwaiter{pending.get()};
    if (pending->status < 0)
        throw MpvError(step, pending->text);
}

QCoro::Task<void> MpvPlayer::open(QString url, std::optional<StringMap> headers,
                                  std::optional<MpvDuration> start, bool play)
{
    if (m_disposed)
        throw MpvError(QStringLiteral("open"), engineText(kDisposedStatus));
    // The header lines as a list of their own: a value may hold commas.
    json::Array lines;
    if (headers) {
        for (const auto &[name, value] : *headers)
            lines.emplace_back(json::fromQString(name + QStringLiteral(": ") + value));
    }
    {
        MpvNodeTree tree;
        mpv_node node = tree.build(json::Value(std::move(lines)));
        mpv_set_property_async(m_handle, 0, "http-header-fields", MPV_FORMAT_NODE, &node);
    }
    auto opened = std::make_shared<MpvPendingReply>();
    if (m_open)
        m_open->settle(MPV_ERROR_LOADING_FAILED, QStringLiteral("the open was replaced"));
    m_open = opened;
    json::Object options;
    if (start)
        options["start"] = json::fromQString(secondsText(*start));
    options["pause"] = play ? "no" : "yes";
    json::Object command;
    command["name"] = "loadfile";
    command["url"] = json::fromQString(url);
    command["flags"] = "replace";
    command["options"] = std::move(options);
    co_await commandAsync(std::move(command), QStringLiteral("open"));
    co_await ReplyAwaiter{opened.get()};
    if (opened->status < 0)
        throw MpvError(QStringLiteral("open"), opened->text);
}

QCoro::Task<void> MpvPlayer::play()
{
    return setAsync("pause", QStringLiteral("no"), QStringLiteral("play"));
}

QCoro::Task<void> MpvPlayer::pause()
{
    return setAsync("pause", QStringLiteral("yes"), QStringLiteral("pause"));
}

QCoro::Task<void> MpvPlayer::seek(MpvDuration position)
{
    json::Object command;
    command["name"] = "seek";
    command["target"] = json::fromQString(secondsText(position));
    command["flags"] = "absolute+exact";
    return commandAsync(std::move(command), QStringLiteral("seek"));
}

QCoro::Task<void> MpvPlayer::setRate(double rate)
{
    return setAsync("speed", QString::number(rate, 'g', 17), QStringLiteral("speed"));
}

QCoro::Task<void> MpvPlayer::setVolume(double percent)
{
    return setAsync("volume", QString::number(percent, 'g', 17), QStringLiteral("volume"));
}

QCoro::Task<void> MpvPlayer::setVideoTrack(QString track)
{
    return setAsync("vid", std::move(track), QStringLiteral("video track"));
}

QCoro::Task<void> MpvPlayer::setSubtitleTrack(QString track)
{
    return setAsync("sid", std::move(track), QStringLiteral("subtitle track"));
}

QCoro::Task<void> MpvPlayer::setProperty(QByteArray name, QString value)
{
    const QString step = QString::fromUtf8(name);
    return setAsync(std::move(name), std::move(value), step);
}

QCoro::Task<QString> MpvPlayer::getProperty(QByteArray name)
{
    const QString step = QString::fromUtf8(name);
    if (m_disposed)
        throw MpvError(step, engineText(kDisposedStatus));
    auto pending = std::make_shared<MpvPendingReply>();
    const quint64 id = ++m_nextRequest;
    m_pending.emplace(id, pending);
    if (const int status =
            mpv_get_property_async(m_handle, id, name.constData(), MPV_FORMAT_STRING);
        status < 0) {
        m_pending.erase(id);
        throw MpvError(step, engineText(status));
    }
    co_await ReplyAwaiter{pending.get()};
    if (pending->status < 0)
        throw MpvError(step, pending->text);
    co_return pending->text;
}

QString MpvPlayer::propertyText(const char *name) const
{
    if (m_disposed)
        return QString();
    char *value = mpv_get_property_string(m_handle, name);
    if (!value)
        return QString();
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

QString MpvPlayer::selectedVideoTrack() const
{
    return propertyText("vid");
}

QString MpvPlayer::selectedAudioTrack() const
{
    return propertyText("aid");
}

QList<MpvTrack> MpvPlayer::tracks() const
{
    QList<MpvTrack> result;
    if (m_disposed)
        return result;
    mpv_node node;
    if (mpv_get_property(m_handle, "track-list", MPV_FORMAT_NODE, &node) < 0)
        return result;
    const json::Value list = mpvNodeToJson(node);
    mpv_free_node_contents(&node);
    if (!list.is_array())
        return result;
    for (const json::Value &entry : list.as_array()) {
        if (!entry.is_object())
            continue;
        const json::Object &track = entry.as_object();
        MpvTrack item;
        if (const auto *type = track.if_contains("type"); type && type->is_string())
            item.type = json::toQString(type->as_string());
        if (const auto *id = track.if_contains("id"); id && id->is_int64())
            item.id = id->as_int64();
        if (const auto *selected = track.if_contains("selected"); selected && selected->is_bool())
            item.selected = selected->as_bool();
        if (const auto *codec = track.if_contains("codec"); codec && codec->is_string())
            item.codec = json::toQString(codec->as_string());
        if (const auto *w = track.if_contains("demux-w"); w && w->is_int64())
            item.width = w->as_int64();
        if (const auto *h = track.if_contains("demux-h"); h && h->is_int64())
            item.height = h->as_int64();
        result.append(item);
    }
    return result;
}

} // namespace velmo
