#pragma once

// Silent audio that keeps the process audible to the system while a sentence repeat pauses in
// the background: a second, audio-only engine player at volume 0 looping half a second of
// silence. The silence is opened once per player; later starts only resume it. No call ever
// fails towards its caller: engine failures are logged under "LoopIntervalKeepAlive".

#include "core/async/lifetime_guard.h"
#include "core/player/engine/mpv_player.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace velmo {

Q_DECLARE_LOGGING_CATEGORY(lcLoopIntervalKeepAlive)

class LoopIntervalAudioKeepAlive
{
public:
    using PlayerFactory = std::function<std::unique_ptr<MpvPlayer>()>;

    // The engine's default player, audio only.
    static PlayerFactory enginePlayerFactory();
    // 8044 bytes: a mono 16-bit PCM WAV at 8000 Hz with 4000 silent samples.
    static QByteArray silentWav();

    explicit LoopIntervalAudioKeepAlive(PlayerFactory playerFactory);
    ~LoopIntervalAudioKeepAlive();
    LoopIntervalAudioKeepAlive(const LoopIntervalAudioKeepAlive &) = delete;
    LoopIntervalAudioKeepAlive &operator=(const LoopIntervalAudioKeepAlive &) = delete;

    // Callers do not wait for these; the tasks complete when the engine has answered.
    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    QCoro::Task<void> dispose();

    bool isRunning() const { return m_running; }
    bool isPrepared() const { return m_prepared; }
    MpvPlayer *player() const { return m_player.get(); }
    // How many times the silence was opened (once per player unless a start failed).
    int openCount() const { return m_openCount; }

private:
    QCoro::Task<void> prepare(int generation, MpvPlayer *player, LifetimeToken alive);
    QString silentWavPath();

    PlayerFactory m_playerFactory;
    std::unique_ptr<MpvPlayer> m_player;
    std::unique_ptr<QTemporaryFile> m_wavFile;
    bool m_running = false;
    bool m_prepared = false;
    int m_generation = 0;
    int m_openCount = 0;
    LifetimeGuard m_lifetime{"The loop interval keep-alive"};
};

} // namespace velmo
