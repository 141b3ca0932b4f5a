#include "core/services/bilibili_offline_download_service.h"

#include "core/api_client/api_client.h"
#include "core/api_client/api_exceptions.h"
#include "core/json/json_reader.h"
#include "core/utils/record_hash.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace velmo {

VELMO_RECORD_HASH(BilibiliOfflineVideoDownloadOption)
VELMO_RECORD_HASH(BilibiliOfflineVideoDownloadRequest)

namespace {

const QString kScheme = QStringLiteral("bilibili-offline");

qint64 requiredInteger(const json::ObjectReader &in, std::string_view key)
{
    const json::Value *value = in.find(key);
    if (!value)
        return in.required<qint64>(key);
    if (!json::isInteger(*value))
        json::throwTypeError(key, "integer", *value);
    return json::FromJson<qint64>::read(*value, key);
}

QString valueText(const json::Value &value)
{
    if (value.is_string())
        return json::toQString(value.get_string());
    return QString::fromUtf8(json::toText(value));
}

std::optional<qint64> integerText(const QString &text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

QList<BilibiliOfflineVideoDownloadOption> readOptions(const json::Value &data)
{
    return json::FromJson<QList<BilibiliOfflineVideoDownloadOption>>::read(data,
                                                                           "download options");
}

void removeFile(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

bool isHttpCancellation(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &failure) {
        return failure.kind() == TransportErrorKind::cancel;
    } catch (...) {
        return false;
    }
}

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BilibiliOfflineVideoDownloadException &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

BilibiliOfflineVideoDownloadOption
BilibiliOfflineVideoDownloadOption::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BilibiliOfflineVideoDownloadOption");
    BilibiliOfflineVideoDownloadOption option;
    option.transcriptId = requiredInteger(in, "transcriptId");
    option.quality = requiredInteger(in, "quality");
    option.label = in.required<QString>("label");
    option.totalBytes = requiredInteger(in, "totalBytes");
    option.url = in.required<QString>("url");
    (void)in.required<QString>("bvid");
    (void)requiredInteger(in, "cid");
    if (const json::Value *backups = in.find("backupUrls")) {
        if (!backups->is_array())
            json::throwTypeError("backupUrls", "list", *backups);
        for (const json::Value &element : backups->get_array()) {
            if (element.is_string())
                option.backupUrls.append(json::toQString(element.get_string()));
        }
    }
    if (const json::Value *headers = in.find("headers")) {
        if (!headers->is_object())
            json::throwTypeError("headers", "map", *headers);
        for (const auto &entry : headers->get_object())
            option.headers.insert(json::toQString(entry.key()), valueText(entry.value()));
    }
    option.recommended = in.optional<bool>("recommended").value_or(false);
    return option;
}

QString BilibiliOfflineVideoDownloadOption::toDownloadUrl() const
{
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(QStringLiteral("download"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("transcriptId"), QString::number(transcriptId));
    query.addQueryItem(QStringLiteral("quality"), QString::number(quality));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

bool BilibiliOfflineVideoDownloadRequest::isEncodedUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == kScheme;
}

std::optional<BilibiliOfflineVideoDownloadRequest>
BilibiliOfflineVideoDownloadRequest::tryParse(const QString &text)
{
    if (!isEncodedUrl(text))
        return std::nullopt;
    const QUrlQuery query{QUrl(text)};
    const auto transcriptId =
        integerText(query.queryItemValue(QStringLiteral("transcriptId"), QUrl::FullyDecoded));
    const auto quality =
        integerText(query.queryItemValue(QStringLiteral("quality"), QUrl::FullyDecoded));
    if (!transcriptId || *transcriptId <= 0 || !quality)
        return std::nullopt;
    return BilibiliOfflineVideoDownloadRequest{*transcriptId, *quality};
}

const BilibiliOfflineVideoDownloadCancelled &BilibiliOfflineVideoDownloadCancelled::instance()
{
    static const BilibiliOfflineVideoDownloadCancelled cancelled;
    return cancelled;
}

BilibiliOfflineDownloadService::BilibiliOfflineDownloadService(ApiClient &api,
                                                               DownloadService &downloads,
                                                               Clock &clock)
    : m_api(&api)
    , m_downloads(&downloads)
    , m_clock(&clock)
{}

QCoro::Task<QList<BilibiliOfflineVideoDownloadOption>>
BilibiliOfflineDownloadService::getVideoDownloadOptions(qint64 transcriptId, CancelToken token)
{
    GetOptions options;
    options.cancelToken = token;
    const ApiResult<QList<BilibiliOfflineVideoDownloadOption>> result =
        co_await m_api->get<QList<BilibiliOfflineVideoDownloadOption>>(
            QStringLiteral("/transcript/") + QString::number(transcriptId) +
                QStringLiteral("/bilibili/download-options"),
            ApiParse<QList<BilibiliOfflineVideoDownloadOption>>(&readOptions), std::move(options));
    token.throwIfCancelled();
    QList<BilibiliOfflineVideoDownloadOption> list = result.dataOrThrow();

    const auto now = m_clock->monotonic();
    m_cache.removeIf([&](const CachedOptions &entry) { return entry.expiresAt <= now; });
    m_cache.removeIf(
        [&](const CachedOptions &entry) { return entry.transcriptId == transcriptId; });
    if (m_cache.size() >= kCacheCapacity)
        m_cache.removeFirst();
    m_cache.append({transcriptId, now + kCacheLifetime, list});
    co_return list;
}

QCoro::Task<BilibiliOfflineVideoDownloadResult>
BilibiliOfflineDownloadService::downloadOfflineVideo(CancelToken token, QString targetFile,
                                                     DownloadService::Progress onProgress,
                                                     BilibiliOfflineVideoDownloadRequest request)
{
    token.throwIfCancelled();
    std::optional<CachedOptions> cached;
    for (qsizetype i = 0; i < m_cache.size(); ++i) {
        if (m_cache[i].transcriptId == request.transcriptId) {
            cached = m_cache.takeAt(i);
            break;
        }
    }
    QList<BilibiliOfflineVideoDownloadOption> options;
    if (!cached || cached->expiresAt <= m_clock->monotonic()) {
        options = co_await getVideoDownloadOptions(request.transcriptId, token);
        m_cache.removeIf(
            [&](const CachedOptions &entry) { return entry.transcriptId == request.transcriptId; });
    } else {
        options = cached->options;
    }

    const BilibiliOfflineVideoDownloadOption *chosen = nullptr;
    for (const BilibiliOfflineVideoDownloadOption &option : options) {
        if (option.quality == request.quality) {
            chosen = &option;
            break;
        }
    }
    if (!chosen)
        throw BilibiliOfflineVideoDownloadException(
            false, QStringLiteral("所选 B 站清晰度已不可用，请重新选择清晰度"));
    const BilibiliOfflineVideoDownloadOption option = *chosen;

    QStringList candidates;
    for (const QString &address : QStringList{option.url} + option.backupUrls) {
        if (!address.trimmed().isEmpty())
            candidates.append(address);
    }
    removeFile(targetFile);

    std::exception_ptr lastFailure;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (token.isCancelled())
            throw BilibiliOfflineVideoDownloadCancelled::instance();
        if (i > 0)
            removeFile(targetFile);
        std::exception_ptr failure;
        try {
            const DownloadResult downloaded = co_await m_downloads->download(
                token, targetFile, onProgress, candidates[i], option.headers);
            const qint64 length = QFileInfo(targetFile).size();
            const bool complete =
                length > 0 &&
                (downloaded.expectedTotal <= 0 || length == downloaded.expectedTotal) &&
                (option.totalBytes <= 0 || length == option.totalBytes);
            if (complete)
                co_return BilibiliOfflineVideoDownloadResult{length};
            removeFile(targetFile);
            throw BilibiliOfflineVideoDownloadException(true, QStringLiteral("B 站视频文件不完整"));
        } catch (...) {
            failure = std::current_exception();
        }
        if (isHttpCancellation(failure))
            throw BilibiliOfflineVideoDownloadCancelled::instance();
        lastFailure = failure;
    }
    throw BilibiliOfflineVideoDownloadException(
        true, QStringLiteral("B 站视频下载失败: ") +
                  (lastFailure ? failureText(lastFailure) : QStringLiteral("没有可用下载地址")));
}

} // namespace velmo
