#include "core/player/adapter/t_player_adapter.h"

#include "core/platform/platform_exception.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "core/utils/stack_trace.h"

namespace velmo {

namespace {

template<typename T>
QString streamText(const Stream<T> &stream)
{
    return QStringLiteral("Stream@0x") +
           QString::number(reinterpret_cast<quintptr>(stream.identity()), 16);
}

} // namespace

QString TPlayerStream::toString() const
{
    return QStringLiteral("TPlayerStream(isReady: ") + streamText(isReady) +
           QStringLiteral(", isCompleted: ") + streamText(isCompleted) +
           QStringLiteral(", playing: ") + streamText(playing) + QStringLiteral(", position: ") +
           streamText(position) + QStringLiteral(", duration: ") + streamText(duration) +
           QStringLiteral(", rate: ") + streamText(rate) + QStringLiteral(", error: ") +
           streamText(error) + QStringLiteral(", width: ") + streamText(width) +
           QStringLiteral(", height: ") + streamText(height) + QStringLiteral(", title: ") +
           streamText(title) + QLatin1Char(')');
}

size_t qHash(const TPlayerStream &record, size_t seed) noexcept
{
    return hashValues(seed, QStringLiteral("TPlayerStream"), quintptr(record.isReady.identity()),
                      quintptr(record.isCompleted.identity()), quintptr(record.playing.identity()),
                      quintptr(record.position.identity()), quintptr(record.duration.identity()),
                      quintptr(record.rate.identity()), quintptr(record.error.identity()),
                      quintptr(record.width.identity()), quintptr(record.height.identity()),
                      quintptr(record.title.identity()));
}

QString TPlayerState::toString() const
{
    return RecordText("TPlayerState")
        .field("playing", playing)
        .field("position", position)
        .field("duration", duration)
        .field("rate", rate)
        .field("width", width)
        .field("height", height)
        .take();
}

size_t qHash(const TPlayerState &record, size_t seed) noexcept
{
    return hashValues(seed, QStringLiteral("TPlayerState"), record.playing,
                      qint64(record.position.count()), qint64(record.duration.count()), record.rate,
                      record.width.value_or(-1), record.width.has_value(),
                      record.height.value_or(-1), record.height.has_value());
}

void configureHttpHeaders(TPlayerAdapter &adapter, std::optional<StringMap> headers)
{
    if (auto *configurer = dynamic_cast<TPlayerHttpHeadersConfigurer *>(&adapter))
        configurer->setHttpHeaders(std::move(headers));
}

QCoro::Task<void> prepareVideoOutput(TPlayerAdapter &adapter, bool waitUntilReady)
{
    if (auto *preparer = dynamic_cast<TPlayerVideoOutputPreparer *>(&adapter))
        co_await preparer->prepareNativeVideoOutput(waitUntilReady);
}

QCoro::Task<void> configureVolume(TPlayerAdapter &adapter, double volume)
{
    if (auto *controller = dynamic_cast<TPlayerVolumeController *>(&adapter))
        co_await controller->setVolume(volume);
}

bool PlayerControlBoundary::controlsEnabled(const TPlayerAdapter &adapter)
{
    if (!adapter.isReadyListenable().value())
        return false;
    if (dynamic_cast<const YoutubeWebPlayerControl *>(&adapter) && adapter.currentError())
        return false;
    return true;
}

namespace {

bool isScriptEvaluationFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlatformException &platform) {
        return platform.code() == kWebViewScriptFailedCode;
    } catch (...) {
        return false;
    }
}

bool isCommandCancelled(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const YoutubePlayerCommandCancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<bool> PlayerControlBoundary::runControlAction(TPlayerAdapter &adapter, Action action,
                                                          bool requireReady)
{
    auto *web = dynamic_cast<YoutubeWebPlayerControl *>(&adapter);
    if (web && adapter.isDisposed())
        co_return false;
    if (requireReady && !controlsEnabled(adapter))
        co_return false;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    if (web) {
        if (isCommandCancelled(failure))
            co_return false;
        if (isYoutubeBridgeReadyTimeout(failure) || isScriptEvaluationFailure(failure)) {
            web->reportControlFailure(failure, currentStackTrace().join(QLatin1Char('\n')));
            co_return false;
        }
    }
    std::rethrow_exception(failure);
}

bool isYoutubeBridgeReadyTimeout(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const PlayerTimeoutError &timeout) {
        return std::string_view(timeout.what()) ==
               "YouTube player failed to initialize within 30 seconds.";
    } catch (...) {
        return false;
    }
}

} // namespace velmo
