#include "features/player/play_loop/loop_interval_audio_keep_alive.h"

#include "core/utils/stack_trace.h"

#include <QDir>
#include <QtEndian>

#include <exception>

namespace velmo {

Q_LOGGING_CATEGORY(lcLoopIntervalKeepAlive, "LoopIntervalKeepAlive")

namespace {

void appendLe32(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

void appendLe16(QByteArray &bytes, quint16 value)
{
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

QString describeFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

void logKeepAliveFailure(const QString &prefix, std::exception_ptr failure)
{
    qCWarning(lcLoopIntervalKeepAlive).noquote() << prefix + describeFailure(failure) << '\n'
                                                 << currentStackTrace().join(QLatin1Char('\n'));
}

} // namespace

LoopIntervalAudioKeepAlive::PlayerFactory LoopIntervalAudioKeepAlive::enginePlayerFactory()
{
    return [] {
        MpvPlayerOptions options;
        options.videoOutput = false;
        return std::make_unique<MpvPlayer>(options);
    };
}

QByteArray LoopIntervalAudioKeepAlive::silentWav()
{
    constexpr quint32 kDataSize = 8000;
    QByteArray bytes;
    bytes.reserve(44 + kDataSize);
    bytes.append("RIFF", 4);
    appendLe32(bytes, 36 + kDataSize);
    bytes.append("WAVE", 4);
    bytes.append("fmt ", 4);
    appendLe32(bytes, 16);
    appendLe16(bytes, 1);
    appendLe16(bytes, 1);
    appendLe32(bytes, 8000);
    appendLe32(bytes, 16000);
    appendLe16(bytes, 2);
    appendLe16(bytes, 16);
    bytes.append("data", 4);
    appendLe32(bytes, kDataSize);
    bytes.append(QByteArray(kDataSize, '\0'));
    return bytes;
}

LoopIntervalAudioKeepAlive::LoopIntervalAudioKeepAlive(PlayerFactory playerFactory)
    : m_playerFactory(playerFactory ? std::move(playerFactory) : enginePlayerFactory())
{}

LoopIntervalAudioKeepAlive::~LoopIntervalAudioKeepAlive()
{
    m_lifetime.release();
    if (m_player)
        m_player->dispose();
}

QString LoopIntervalAudioKeepAlive::silentWavPath()
{
    if (!m_wavFile) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                     QStringLiteral("/loop-interval-XXXXXX.wav"));
        if (!file->open())
            throw std::runtime_error("cannot create the silent audio file");
        const QByteArray bytes = silentWav();
        if (file->write(bytes) != bytes.size() || !file->flush())
            throw std::runtime_error("cannot write the silent audio file");
        m_wavFile = std::move(file);
    }
    return m_wavFile->fileName();
}

QCoro::Task<void> LoopIntervalAudioKeepAlive::start()
{
    if (m_running)
        co_return;
    m_running = true;
    const int generation = ++m_generation;
    const LifetimeToken alive = m_lifetime.token();
    try {
        if (!m_player)
            m_player = m_playerFactory();
        MpvPlayer *player = m_player.get();
        if (m_prepared) {
            co_await player->play();
            co_return;
        }
        co_await prepare(generation, player, alive);
    } catch (...) {
        if (!alive || m_generation != generation)
            co_return;
        m_running = false;
        logKeepAliveFailure(QStringLiteral("loop interval keep-alive start failed: "),
                            std::current_exception());
    }
}

QCoro::Task<void> LoopIntervalAudioKeepAlive::prepare(int generation, MpvPlayer *player,
                                                      LifetimeToken alive)
{
    co_await player->setVolume(0);
    if (!alive)
        co_return;
    co_await player->setProperty("loop-file", QStringLiteral("inf"));
    if (!alive)
        co_return;
    const QString path = silentWavPath();
    if (!m_running || m_generation != generation || m_player.get() != player)
        co_return;
    ++m_openCount;
    co_await player->open(path, std::nullopt, std::nullopt, true);
    if (!alive)
        co_return;
    if (m_running && m_generation == generation && m_player.get() == player)
        m_prepared = true;
}

QCoro::Task<void> LoopIntervalAudioKeepAlive::stop()
{
    m_running = false;
    ++m_generation;
    if (!m_player)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    try {
        co_await m_player->pause();
    } catch (...) {
        if (alive) {
            logKeepAliveFailure(QStringLiteral("loop interval keep-alive stop failed: "),
                                std::current_exception());
        }
    }
}

QCoro::Task<void> LoopIntervalAudioKeepAlive::dispose()
{
    m_running = false;
    m_prepared = false;
    ++m_generation;
    std::unique_ptr<MpvPlayer> player = std::move(m_player);
    if (!player)
        co_return;
    try {
        player->dispose();
    } catch (...) {
        logKeepAliveFailure(QStringLiteral("loop interval keep-alive dispose failed: "),
                            std::current_exception());
    }
    co_return;
}

} // namespace velmo
