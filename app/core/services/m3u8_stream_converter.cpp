#include "core/services/m3u8_stream_converter.h"

#include "core/api_client/api_exceptions.h"
#include "core/services/ffmpeg_service.h"
#include "core/services/transcription_audio_config_service.h"
#include "core/utils/uid.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcM3U8StreamConverter, "M3U8StreamConverter")

namespace velmo {

namespace {

using namespace std::chrono_literals;

void hlsLog(const QString &line)
{
    qCInfo(lcM3U8StreamConverter).noquote() << line;
}

void hlsWarning(const QString &line)
{
    qCWarning(lcM3U8StreamConverter).noquote() << line;
}

bool isAbsoluteWebAddress(const QString &text)
{
    return text.startsWith(QStringLiteral("http://")) ||
           text.startsWith(QStringLiteral("https://"));
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString baseOf(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    path.truncate(path.lastIndexOf(QLatin1Char('/')) + 1);
    QString authority = url.host(QUrl::FullyEncoded);
    if (url.port() >= 0)
        authority += QLatin1Char(':') + QString::number(url.port());
    return url.scheme() + QStringLiteral("://") + authority + path;
}

} // namespace

namespace m3u8_internal {

// What the downloads of one conversion share.
struct DownloadRun
{
    WebHttpClientSettings clientBase;
    QList<std::optional<QString>> slots;
    int finished = 0;
    int total = 0;
    M3U8StreamConverter::Progress onProgress;
};

} // namespace m3u8_internal

namespace {

bool isRetryable(const QString &text)
{
    const QString lower = text.toLower();
    for (const char *word : {"handshake", "connection", "timeout", "socket", "network"}) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QCoro::Task<void> downloadSegmentWithRetry(std::shared_ptr<m3u8_internal::DownloadRun> run,
                                           int index, M3U8Segment segment, QString filePath)
{
    const QUrl address(segment.url);
    for (int attempt = 0; attempt < M3U8StreamConverter::kMaxAttempts; ++attempt) {
        if (attempt > 0) {
            hlsLog(QStringLiteral("重试下载分片 ") + QString::number(index + 1) +
                   QStringLiteral(" (第 ") + QString::number(attempt + 1) + QStringLiteral("/") +
                   QString::number(M3U8StreamConverter::kMaxAttempts) + QStringLiteral(" 次重试)"));
            co_await sleepFor(*run->clientBase.clock, std::chrono::seconds(attempt * 2));
        }
        std::exception_ptr failure;
        try {
            // Only web addresses are fetched: a playlist from outside must not make us copy a
            // local file into the upload.
            const QString scheme = address.scheme().toLower();
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                throw PlainException(QStringLiteral("不支持的分片地址: ") + segment.url);
            WebHttpClientSettings settings = run->clientBase;
            settings.receiveTimeout = 30s;
            WebHttpClient client(std::move(settings));
            WebRequest request(address);
            request.maxRedirects = 20;
            co_await client.download(std::move(request), filePath);
            run->slots[index] = filePath;
            ++run->finished;
            if (run->onProgress)
                run->onProgress(run->finished, run->total,
                                double(run->finished) / double(run->total) * 0.5);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        const QString text = errorText(failure);
        const bool last = attempt + 1 == M3U8StreamConverter::kMaxAttempts;
        const bool retryable = isRetryable(text) && isAbsoluteWebAddress(address.toString());
        if (last || !retryable) {
            hlsWarning(
                QStringLiteral("下载分片 ") + QString::number(index + 1) +
                QStringLiteral(" 失败 (") +
                (last ? QStringLiteral("已达最大重试次数") : QStringLiteral("不可重试的错误")) +
                QStringLiteral("): ") + text);
            std::rethrow_exception(failure);
        }
        hlsWarning(QStringLiteral("下载分片 ") + QString::number(index + 1) +
                   QStringLiteral(" 失败，将重试: ") + text);
    }
}

void removeFolders(const QString &segmentsDir, const QString &outputDir)
{
    if (!QDir(segmentsDir).removeRecursively())
        return;
    QDir(outputDir).removeRecursively();
}

} // namespace

QString M3U8StreamConverter::concatLine(const QString &path)
{
    QString escaped = path;
    escaped.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    return QStringLiteral("file '") + escaped + QStringLiteral("'");
}

QList<M3U8Segment> M3U8StreamConverter::parseM3U8(const QString &text, const QString &baseUrl)
{
    QList<M3U8Segment> segments;
    std::optional<double> pending;
    const QUrl base(baseUrl);
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("#EXTINF:"))) {
            QString value = line.mid(8);
            const qsizetype comma = value.indexOf(QLatin1Char(','));
            if (comma >= 0)
                value.truncate(comma);
            bool ok = false;
            const double seconds = value.trimmed().toDouble(&ok);
            pending = ok ? seconds : 0.0;
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString address = line;
        if (!isAbsoluteWebAddress(line)) {
            const QUrl reference(line, QUrl::StrictMode);
            if (!reference.isValid())
                throw PlainException(QStringLiteral("无效的分片地址: ") + line);
            address = base.resolved(reference).toString(QUrl::FullyEncoded);
        }
        if (pending)
            segments.append({address, *pending});
        pending.reset();
    }
    return segments;
}

QList<M3U8Segment> M3U8StreamConverter::parseM3U8Content(const QString &text)
{
    QString base;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (isAbsoluteWebAddress(line)) {
            base = baseOf(QUrl(line));
            break;
        }
    }
    return parseM3U8(text, base);
}

QCoro::Task<QList<M3U8Segment>>
M3U8StreamConverter::fetchM3U8Segments(QString url, WebHttpClientSettings clientBase)
{
    std::exception_ptr failure;
    try {
        WebHttpClient client(std::move(clientBase));
        const WebResponse response = co_await client.send(WebRequest(QUrl(url)));
        co_return parseM3U8(response.text(), baseOf(QUrl(url)));
    } catch (...) {
        failure = std::current_exception();
    }
    hlsWarning(QStringLiteral("获取 m3u8 分片列表失败: ") + errorText(failure));
    std::rethrow_exception(failure);
}

QCoro::Task<QString> M3U8StreamConverter::convertM3U8ToOpus(QString playlist, Progress onProgress,
                                                            TimingsCallback onTimings,
                                                            M3U8ConverterOptions options)
{
    Clock &clock = *options.clientBase.clock;
    QList<M3U8Segment> segments;
    if (isAbsoluteWebAddress(playlist))
        segments = co_await fetchM3U8Segments(playlist, options.clientBase);
    else
        segments = parseM3U8Content(playlist);
    hlsLog(QStringLiteral("解析到 ") + QString::number(segments.size()) +
           QStringLiteral(" 个分片"));
    if (segments.isEmpty())
        throw PlainException(QStringLiteral("m3u8 文件中没有找到分片"));

    const QString temp = options.tempDirectory.isEmpty() ? QDir::tempPath() : options.tempDirectory;
    const QString segmentsDir = temp + QStringLiteral("/m3u8_segments_") + Uid::get();
    const QString outputDir = temp + QStringLiteral("/m3u8_output_") + Uid::get();
    const QString outputPath = outputDir + QStringLiteral("/output.opus");
    const QString listPath = segmentsDir + QStringLiteral("/concat_list.txt");

    std::exception_ptr failure;
    try {
        if (!QDir().mkpath(segmentsDir) || !QDir().mkpath(outputDir))
            throw PlainException(QStringLiteral("无法创建临时目录: ") + temp);
        const int total = int(segments.size());
        double totalDuration = 0;
        for (const M3U8Segment &segment : segments)
            totalDuration += segment.duration;

        Stopwatch download(clock);
        download.restart();
        auto run = std::make_shared<m3u8_internal::DownloadRun>();
        run->clientBase = options.clientBase;
        run->slots = QList<std::optional<QString>>(total);
        run->total = total;
        run->onProgress = onProgress;
        for (int batch = 0; batch < total; batch += kBatchSize) {
            const int end = std::min(batch + kBatchSize, total);
            std::vector<QCoro::Task<void>> downloads;
            for (int i = batch; i < end; ++i) {
                hlsLog(QStringLiteral("下载分片 ") + QString::number(i + 1) + QLatin1Char('/') +
                       QString::number(total) + QStringLiteral(": ") + segments[i].url);
                downloads.push_back(
                    downloadSegmentWithRetry(run, i, segments[i],
                                             segmentsDir + QStringLiteral("/segment_") +
                                                 QString::number(i) + QStringLiteral(".ts")));
            }
            std::exception_ptr first;
            for (QCoro::Task<void> &task : downloads) {
                try {
                    co_await task;
                } catch (...) {
                    if (!first)
                        first = std::current_exception();
                }
            }
            if (first)
                std::rethrow_exception(first);
        }
        const qint64 downloadMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(download.elapsed()).count();

        QStringList lines;
        for (int i = 0; i < total; ++i) {
            if (!run->slots[i])
                throw PlainException(QStringLiteral("分片 ") + QString::number(i + 1) +
                                     QStringLiteral(" 下载失败"));
            lines.append(concatLine(*run->slots[i]));
        }
        QFile list(listPath);
        if (!list.open(QIODevice::WriteOnly) ||
            list.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0)
            throw PlainException(QStringLiteral("无法写入分片列表: ") + listPath);
        list.close();

        hlsLog(QStringLiteral("开始合并分片并转换为 opus"));
        const QStringList input = {QStringLiteral("-f"),    QStringLiteral("concat"),
                                   QStringLiteral("-safe"), QStringLiteral("0"),
                                   QStringLiteral("-i"),    listPath};
        const TranscriptionAudioConfig config =
            co_await TranscriptionAudioConfigService::getConfig();
        Stopwatch measure(clock);
        measure.restart();
        const double gain =
            co_await TranscriptionAudioConfigService::measureLoudnessGainDb(config, input);
        const qint64 measureMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(measure.elapsed()).count();

        QStringList arguments = input;
        arguments << TranscriptionAudioConfigService::buildFfmpegChannelArguments(config, gain);
        arguments << QStringLiteral("-ar") << QStringLiteral("16000") << QStringLiteral("-acodec")
                  << QStringLiteral("libopus");
        arguments << TranscriptionAudioConfigService::bitrateArguments(config);
        arguments << outputPath;

        FfmpegExecuteOptions ffmpeg;
        ffmpeg.onLog = [](const FfmpegLogLine &) {};
        ffmpeg.onStatistics = [onProgress, total, totalDuration](const FfmpegStatistics &stats) {
            if (totalDuration <= 0 || !onProgress)
                return;
            const double fraction =
                std::clamp(double(stats.time) / 1000.0 / totalDuration * 0.5 + 0.5, 0.0, 1.0);
            onProgress(total, total, fraction);
        };
        Stopwatch encode(clock);
        encode.restart();
        const FfmpegExecutionResult result =
            co_await FfmpegService::execute(arguments, std::move(ffmpeg));
        const qint64 encodeMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(encode.elapsed()).count();
        if (result.status == FfmpegExecutionStatus::cancelled)
            throw PlainException(QStringLiteral("转换被取消"));
        if (result.status != FfmpegExecutionStatus::success) {
            hlsWarning(QStringLiteral("FFmpeg 转换失败: ") +
                       (result.output && !result.output->isEmpty()
                            ? *result.output
                            : result.failureMessage.value_or(QString())));
            throw PlainException(QStringLiteral("转换失败"));
        }
        if (onTimings)
            onTimings(M3U8ConversionTimings{downloadMs, encodeMs, measureMs});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        removeFolders(segmentsDir, outputDir);
        hlsWarning(QStringLiteral("转换 m3u8 到 opus 失败: ") + errorText(failure));
        std::rethrow_exception(failure);
    }
    if (!QDir(segmentsDir).removeRecursively())
        hlsWarning(QStringLiteral("清理临时分片文件失败: ") + segmentsDir);
    co_return outputPath;
}

} // namespace velmo
