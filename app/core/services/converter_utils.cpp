#include "core/services/converter_utils.h"

#include "core/api_client/api_exceptions.h"
#include "core/services/ffmpeg_service.h"
#include "core/services/transcription_audio_config_service.h"
#include "core/utils/uid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcConverter, "Converter")

using namespace Qt::StringLiterals;

namespace velmo {

namespace converter_detail {

QString statusName(FfmpegExecutionStatus status)
{
    switch (status) {
    case FfmpegExecutionStatus::success:
        return u"success"_s;
    case FfmpegExecutionStatus::cancelled:
        return u"cancelled"_s;
    case FfmpegExecutionStatus::failed:
        break;
    }
    return u"failed"_s;
}

QString failureText(const FfmpegExecutionResult &result)
{
    return result.failureMessage.value_or(u"FfmpegExecutionStatus."_s + statusName(result.status));
}

QString cancelledText()
{
    return QStringLiteral("转换被取消");
}

QString failedPrefix()
{
    return QStringLiteral("转换失败: ");
}

QString temporaryPath(const QString &extension)
{
    return QDir::tempPath() + QLatin1Char('/') + Uid::get() + extension;
}

// What one conversion keeps while it runs; shared with the run's callbacks.
struct ConversionContext
{
    double duration = 0;
    QSet<QString> seenStreamKinds;
    ConvertMediaOptions options;
    ConversionProgress onProgress;

    void diagnostic(const QString &phase, const std::optional<QString> &detail = std::nullopt)
    {
        if (!options.onDiagnostic)
            return;
        try {
            options.onDiagnostic(phase, detail);
        } catch (...) {
            // A diagnostic listener never ends the conversion.
        }
    }

    void diagnosticProgress(double ratio)
    {
        if (!options.onDiagnosticProgress)
            return;
        try {
            options.onDiagnosticProgress(ratio);
        } catch (...) {
        }
    }

    void mediaInfo(const QHash<QString, QString> &info)
    {
        if (!options.onMediaInfo)
            return;
        try {
            options.onMediaInfo(info);
        } catch (...) {
        }
    }

    void onLogLine(const QString &line)
    {
        static const QRegularExpression resolution(QStringLiteral(R"(\b(\d{2,5})x(\d{2,5})\b)"));
        for (const QString &kind : {u"Video"_s, u"Audio"_s}) {
            static const QRegularExpression video(u"Video: ([a-zA-Z0-9_]+)"_s);
            static const QRegularExpression audio(u"Audio: ([a-zA-Z0-9_]+)"_s);
            const bool isVideo = kind == QLatin1String("Video");
            const QRegularExpressionMatch match = (isVideo ? video : audio).match(line);
            if (!match.hasMatch() || seenStreamKinds.contains(kind))
                continue;
            seenStreamKinds.insert(kind);
            if (!options.onMediaInfo)
                continue;
            QHash<QString, QString> info;
            info.insert(isVideo ? u"videoCodec"_s : u"audioCodec"_s, match.captured(1));
            if (isVideo) {
                const QRegularExpressionMatch size = resolution.match(line);
                if (size.hasMatch())
                    info.insert(u"resolution"_s,
                                size.captured(1) + QLatin1Char('x') + size.captured(2));
            }
            mediaInfo(info);
        }
    }

    void onStatistics(qint64 timeMs)
    {
        const int seconds = static_cast<int>(timeMs / 1000);
        double ratio = duration > 0 ? seconds / duration : 0;
        if (ratio > 0.98)
            ratio = 1.0;
        diagnosticProgress(ratio);
        if (!onProgress)
            return;
        // Delivered on a later turn of the event loop, like a frame callback.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [callback = onProgress, seconds, total = duration, ratio] {
                               try {
                                   callback(seconds, total, ratio);
                               } catch (...) {
                                   // A progress display never breaks the event loop.
                               }
                           });
    }
};

std::function<void(qint64)> loudnessProgress(const std::shared_ptr<ConversionContext> &context)
{
    return [context](qint64 timeMs) {
        if (context->duration > 0)
            context->diagnosticProgress(static_cast<double>(timeMs) / 1000.0 / context->duration);
    };
}

FfmpegExecuteOptions encodeOptions(const std::shared_ptr<ConversionContext> &context)
{
    FfmpegExecuteOptions options;
    options.onLog = [context](const FfmpegLogLine &line) { context->onLogLine(line.message); };
    options.onStatistics = [context](const FfmpegStatistics &statistics) {
        context->onStatistics(statistics.time);
    };
    return options;
}

void logWarning(const QString &text)
{
    qCWarning(lcConverter).noquote() << text;
}

} // namespace converter_detail

using namespace converter_detail;

double ConversionResult::durationSeconds() const
{
    const double input =
        Converter::parseDoubleSafely(inputInfo ? inputInfo->duration : std::nullopt);
    if (input > 0)
        return input;
    const double output =
        Converter::parseDoubleSafely(outputInfo ? outputInfo->duration : std::nullopt);
    return output > 0 ? output : 0;
}

std::optional<QString> Converter::extractFileExtension(const QString &pathOrUrl)
{
    return extractMediaFileExtension(pathOrUrl);
}

MediaType Converter::detectMediaType(const QString &pathOrUrl, const MediaFileTypeConfig &config)
{
    return velmo::detectMediaType(pathOrUrl, config);
}

std::optional<QString> Converter::mediaContentType(const QString &pathOrUrl)
{
    return velmo::mediaContentType(pathOrUrl);
}

double Converter::parseDoubleSafely(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok ? value : 0;
}

int Converter::parseIntSafely(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= 2147483647.0)
        return 2147483647;
    if (truncated <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(truncated);
}

QString Converter::conversionFailureDiagnostic(const FfmpegExecutionResult &result)
{
    return u"ffmpeg_execution_"_s + statusName(result.status);
}

QString Converter::formatSeekSeconds(double seconds)
{
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += u".0"_s;
    return text;
}

QCoro::Task<ConversionResult> Converter::convertMediaToOpus(QString sourcePath,
                                                            ConversionProgress onProgress,
                                                            ConvertMediaOptions options)
{
    auto context = std::make_shared<ConversionContext>();
    context->options = std::move(options);
    context->onProgress = std::move(onProgress);

    context->diagnostic(u"probe"_s);
    QElapsedTimer total;
    total.start();
    const std::optional<FfmpegMediaInformation> inputInfo =
        co_await FfmpegService::getMediaInformation(sourcePath);
    double duration = parseDoubleSafely(inputInfo ? inputInfo->duration : std::nullopt);
    if (!(duration > 0)) {
        const double expected = context->options.expectedDurationSeconds.value_or(0);
        duration = expected > 0 ? expected : 0;
    }
    context->duration = duration;

    const QString outputPath = temporaryPath(u".opus"_s);

    context->diagnostic(u"audio_config"_s);
    const TranscriptionAudioConfig config =
        context->options.loadAudioConfig ? co_await context->options.loadAudioConfig()
                                         : co_await TranscriptionAudioConfigService::getConfig();

    context->diagnostic(u"loudness"_s);
    QElapsedTimer loudness;
    loudness.start();
    QStringList inputArguments;
    inputArguments << u"-i"_s << sourcePath;
    const double gain = co_await TranscriptionAudioConfigService::measureLoudnessGainDb(
        config, inputArguments, loudnessProgress(context));
    const qint64 loudnessMs = loudness.elapsed();

    QStringList arguments;
    arguments << u"-i"_s << sourcePath;
    arguments += TranscriptionAudioConfigService::buildFfmpegChannelArguments(config, gain);
    arguments << u"-ar"_s << u"16000"_s << u"-acodec"_s << u"libopus"_s;
    arguments += TranscriptionAudioConfigService::bitrateArguments(config);
    arguments += outputPath;

    context->diagnostic(u"encode"_s);
    context->seenStreamKinds.clear();
    QElapsedTimer encode;
    encode.start();
    const FfmpegExecutionResult result =
        co_await FfmpegService::execute(arguments, encodeOptions(context));
    const qint64 encodeMs = encode.elapsed();

    switch (result.status) {
    case FfmpegExecutionStatus::cancelled:
        throw PlainException(cancelledText());
    case FfmpegExecutionStatus::success: {
        const qint64 totalMs = total.elapsed();
        std::optional<FfmpegMediaInformation> outputInfo =
            co_await FfmpegService::getMediaInformation(outputPath);
        ConversionResult conversion;
        conversion.outputPath = outputPath;
        conversion.inputInfo = inputInfo;
        conversion.outputInfo = std::move(outputInfo);
        conversion.loudnessMs = loudnessMs;
        conversion.encodeMs = encodeMs;
        conversion.totalMs = totalMs;
        co_return conversion;
    }
    case FfmpegExecutionStatus::failed:
        break;
    }
    context->diagnostic(u"encode"_s, conversionFailureDiagnostic(result));
    const QString message = failedPrefix() + failureText(result);
    logWarning(result.output.value_or(QString()));
    logWarning(message);
    throw PlainException(message);
}

QCoro::Task<int> Converter::getMediaDuration(QString path)
{
    const std::optional<FfmpegMediaInformation> info =
        co_await FfmpegService::getMediaInformation(path);
    co_return parseIntSafely(info ? info->duration : std::nullopt);
}

const std::function<QCoro::Task<int>(QString)> Converter::mediaDurationFunction = [](QString path) {
    return Converter::getMediaDuration(std::move(path));
};

QCoro::Task<FfmpegExecutionResult>
Converter::extractVideoThumbnailFrame(QString source, QString output, double seconds)
{
    QStringList arguments;
    arguments << u"-y"_s << u"-ss"_s << formatSeekSeconds(seconds) << u"-i"_s << source << u"-map"_s
              << u"0:v:0"_s << u"-an"_s << u"-frames:v"_s << u"1"_s << u"-q:v"_s << u"2"_s
              << u"-update"_s << u"1"_s << output;
    co_return co_await FfmpegService::execute(arguments);
}

QCoro::Task<std::optional<QString>> Converter::extractVideoThumbnail(QString path)
{
    const std::optional<FfmpegMediaInformation> info =
        co_await FfmpegService::getMediaInformation(path);
    if (info && info->hasVideoStream == false)
        co_return std::nullopt;
    const double duration = parseDoubleSafely(info ? info->duration : std::nullopt);
    const double seek = duration > 1 ? duration / 2 : 0;
    const QString output = temporaryPath(u".jpg"_s);

    FfmpegExecutionResult result = co_await extractVideoThumbnailFrame(path, output, seek);
    if (result.status == FfmpegExecutionStatus::success)
        co_return output;
    if (result.status == FfmpegExecutionStatus::cancelled)
        throw PlainException(u"cancel"_s);
    if (seek > 0) {
        logWarning(u"thumbnail extraction at "_s + formatSeekSeconds(seek) +
                   u"s failed, retrying at 0s: "_s + failureText(result));
        result = co_await extractVideoThumbnailFrame(path, output, 0);
        if (result.status == FfmpegExecutionStatus::success)
            co_return output;
        if (result.status == FfmpegExecutionStatus::cancelled)
            throw PlainException(u"cancel"_s);
    }
    throw PlainException(u"error: "_s + failureText(result));
}

} // namespace velmo
