#include "core/services/transcription_audio_config_service.h"

#include "core/api_client/api_client.h"
#include "core/api_client/api_exceptions.h"
#include "core/services/ffmpeg_service.h"
#include "shared/repository/config_repository.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcTranscriptionAudioConfig, "TranscriptionAudioConfigService")

namespace velmo {

namespace transcription_audio_detail {

constexpr qsizetype kLogBufferLimit = 32768;
constexpr qsizetype kLogBufferKeep = 16384;

const QString &cancelledText()
{
    static const QString text = QStringLiteral("转换被取消");
    return text;
}

// The meter's log, bounded: over the limit it keeps only its end, where the summary is.
struct MeterLog
{
    QString text;

    void append(const QString &line)
    {
        text += line;
        if (text.size() > kLogBufferLimit)
            text = text.right(kLogBufferKeep);
    }
};

FfmpegExecuteOptions meterOptions(const std::shared_ptr<MeterLog> &log,
                                  const std::function<void(qint64)> &onTime)
{
    FfmpegExecuteOptions options;
    options.onLog = [log](const FfmpegLogLine &line) { log->append(line.message); };
    if (onTime) {
        options.onStatistics = [onTime](const FfmpegStatistics &statistics) {
            try {
                onTime(statistics.time);
            } catch (...) {
                // The caller's progress display must not end the measurement.
            }
        };
    }
    return options;
}

void logMeasureFailed(const QString &detail)
{
    qCWarning(lcTranscriptionAudioConfig).noquote()
        << QStringLiteral("响度测量失败，跳过归一化: ") + detail;
}

void logMeasureError(const QString &detail)
{
    qCWarning(lcTranscriptionAudioConfig).noquote()
        << QStringLiteral("响度测量异常，跳过归一化: ") + detail;
}

QString statusName(FfmpegExecutionStatus status)
{
    switch (status) {
    case FfmpegExecutionStatus::success:
        return QStringLiteral("success");
    case FfmpegExecutionStatus::failed:
        return QStringLiteral("failed");
    case FfmpegExecutionStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return QString();
}

QString errorText(const std::exception &error)
{
    if (const auto *message = dynamic_cast<const MessageException *>(&error))
        return message->toString();
    return QString::fromUtf8(error.what());
}

} // namespace transcription_audio_detail

QCoro::Task<TranscriptionAudioConfig> TranscriptionAudioConfigService::getConfig()
{
    co_return co_await getConfig(ApiClient::instance());
}

QCoro::Task<TranscriptionAudioConfig> TranscriptionAudioConfigService::getConfig(ApiClient &client)
{
    const ConfigRepository repository(client, QStringLiteral("/config"));
    co_return co_await repository.getTranscriptionAudioConfig();
}

QStringList
TranscriptionAudioConfigService::bitrateArguments(const TranscriptionAudioConfig &config)
{
    return {QStringLiteral("-b:a"), QString::number(config.opusBitrateKbps) + QLatin1Char('k')};
}

QString
TranscriptionAudioConfigService::buildLoudnessMeasureFilter(TranscriptionAudioChannelMixMode mode)
{
    return transcriptionAudioChannelFilter(mode) + QStringLiteral(",ebur128");
}

QCoro::Task<double> TranscriptionAudioConfigService::measureLoudnessGainDb(
    TranscriptionAudioConfig config, QStringList inputArguments, std::function<void(qint64)> onTime)
{
    namespace detail = transcription_audio_detail;
    try {
        QStringList arguments = inputArguments;
        arguments << QStringLiteral("-vn") << QStringLiteral("-af")
                  << buildLoudnessMeasureFilter(config.channelMixMode) << QStringLiteral("-f")
                  << QStringLiteral("null") << QStringLiteral("-");
        auto log = std::make_shared<detail::MeterLog>();
        const FfmpegExecutionResult result =
            co_await FfmpegService::execute(arguments, detail::meterOptions(log, onTime));
        switch (result.status) {
        case FfmpegExecutionStatus::cancelled:
            throw PlainException(detail::cancelledText());
        case FfmpegExecutionStatus::success: {
            const QString text = log->text.contains(QLatin1String("Summary:"))
                                     ? log->text
                                     : result.output.value_or(QString());
            co_return computeLoudnessGainDb(parseEbur128Summary(text), config);
        }
        case FfmpegExecutionStatus::failed:
            break;
        }
        const QString reason = result.failureMessage && !result.failureMessage->isEmpty()
                                   ? *result.failureMessage
                                   : detail::statusName(result.status);
        detail::logMeasureFailed(reason);
        co_return 0.0;
    } catch (const std::exception &error) {
        const QString text = detail::errorText(error);
        if (text.contains(detail::cancelledText()))
            throw;
        detail::logMeasureError(text);
    }
    co_return 0.0;
}

std::optional<double> TranscriptionAudioConfigService::parseEbur128Summary(const QString &text)
{
    const qsizetype summary = text.lastIndexOf(QLatin1String("Summary:"));
    if (summary < 0)
        return std::nullopt;
    static const QRegularExpression integrated(QStringLiteral(R"(I:\s*(-?[\d.]+)\s*LUFS)"));
    const QRegularExpressionMatch match = integrated.match(text.mid(summary));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double
TranscriptionAudioConfigService::computeLoudnessGainDb(std::optional<double> measuredLufs,
                                                       const TranscriptionAudioConfig &config)
{
    if (!measuredLufs || *measuredLufs < config.silenceLufs)
        return 0.0;
    const double raw = config.targetLufs - *measuredLufs;
    // A negative largest gain from the server leaves no room: nothing is applied.
    if (config.maxGainDb < 0)
        return 0.0;
    const double gain = std::clamp(raw, -config.maxGainDb, config.maxGainDb);
    if (std::abs(gain) < config.minAppliedGainDb)
        return 0.0;
    return std::round(gain * 100.0) / 100.0;
}

QStringList
TranscriptionAudioConfigService::buildFfmpegChannelArguments(const TranscriptionAudioConfig &config,
                                                             double gainDb)
{
    QString filter = transcriptionAudioChannelFilter(config.channelMixMode);
    if (gainDb != 0.0) {
        filter += QStringLiteral(",volume=") + QString::number(gainDb, 'f', 2) +
                  QStringLiteral("dB,") + limiterFilter(config.limiterCeilingDb);
    }
    return {QStringLiteral("-af"), filter, QStringLiteral("-ac"), QStringLiteral("1")};
}

QString TranscriptionAudioConfigService::limiterFilter(double ceilingDb)
{
    const double linear = std::clamp(std::pow(10.0, ceilingDb / 20.0), 0.0625, 1.0);
    return QStringLiteral("alimiter=limit=") + QString::number(linear, 'f', 4) +
           QStringLiteral(":level=false:latency=true");
}

} // namespace velmo
