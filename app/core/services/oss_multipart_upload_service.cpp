#include "core/services/oss_multipart_upload_service.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>

namespace velmo {

namespace {

qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

[[noreturn]] void throwCancelled()
{
    TransportError cancellation;
    cancellation.kind = TransportErrorKind::cancel;
    cancellation.message = QStringLiteral("cancelled");
    throw OssClientException(OssErrorKind::requestCancelled, QStringLiteral("分片上传被取消。"),
                             std::nullopt, std::nullopt,
                             std::make_exception_ptr(WebHttpException(cancellation)));
}

// The failure a caller of uploadFile sees.
std::exception_ptr reported(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OssClientException &) {
        return error;
    } catch (const HttpException &http) {
        if (http.kind() == TransportErrorKind::cancel) {
            return std::make_exception_ptr(OssClientException(OssErrorKind::requestCancelled,
                                                              QStringLiteral("分片上传被取消。"),
                                                              std::nullopt, std::nullopt, error));
        }
        return std::make_exception_ptr(
            OssClientException(OssErrorKind::unknown,
                               QStringLiteral("分片上传失败: ") + QString::fromUtf8(http.what()),
                               std::nullopt, std::nullopt, error));
    } catch (const std::exception &other) {
        return std::make_exception_ptr(
            OssClientException(OssErrorKind::unknown,
                               QStringLiteral("分片上传失败: ") + QString::fromUtf8(other.what()),
                               std::nullopt, std::nullopt, error));
    } catch (...) {
        return std::make_exception_ptr(
            OssClientException(OssErrorKind::unknown, QStringLiteral("分片上传失败: unknown error"),
                               std::nullopt, std::nullopt, error));
    }
}

std::function<void(qint64)> partProgressOf(const std::function<void(qint64, qint64)> &report,
                                           qint64 before, qint64 total)
{
    return [report, before, total](qint64 sent) { report(before + sent, total); };
}

} // namespace

size_t qHash(const OssPartRecord &record, size_t seed) noexcept
{
    return qHashMulti(seed, record.etag, record.lastModified, record.partNumber, record.size);
}

OssPartLayout OSSMultipartUploadService::partLayout(qint64 fileSize)
{
    if (fileSize <= 0)
        return {1, 0};
    qint64 base = 5'242'880;
    if (fileSize < 10'485'760)
        base = 524'288;
    else if (fileSize < 104'857'600)
        base = 1'048'576;
    else if (fileSize < 524'288'000)
        base = 2'097'152;
    qint64 count = std::clamp<qint64>(ceilDiv(fileSize, base), 1, kMaxParts);
    qint64 size = ceilDiv(fileSize, count);
    if (size < kMinPartSize && count > 1) {
        count = std::clamp<qint64>(ceilDiv(fileSize, kMinPartSize), 1, kMaxParts);
        size = ceilDiv(fileSize, count);
        if (size < kMinPartSize && count > 1)
            size = kMinPartSize;
    }
    return {count, size};
}

QCoro::Task<void>
OSSMultipartUploadService::uploadFile(OssClient &client, QString filePath, QString objectKey,
                                      std::optional<CancelToken> cancelToken,
                                      std::function<void(qint64, qint64)> onProgress)
{
    // Named functions rather than lambdas in the frame: GCC gives a coroutine frame no linkage
    // for a lambda's type.
    const std::function<void(qint64, qint64)> report = [onProgress](qint64 done, qint64 total) {
        if (onProgress)
            onProgress(done, total);
    };
    const QFileInfo info(filePath);
    if (!info.exists())
        throw OssClientException(OssErrorKind::fileSystem,
                                 QStringLiteral("文件未找到: ") + filePath);
    const qint64 size = info.size();
    if (size < 1) {
        throw OssClientException(OssErrorKind::invalidArgument,
                                 QStringLiteral("文件大小为0,不能进行分片上传"));
    }
    OssRequestOptions options;
    options.cancelToken = cancelToken;

    if (size < kMinPartSize) {
        report(0, size);
        co_await client.putObjectFromFile(objectKey, filePath, options);
        report(size, size);
        co_return;
    }
    const OssPartLayout layout = partLayout(size);
    if (layout.partSize < kMinPartSize || layout.partSize > kMaxPartSize) {
        throw OssClientException(OssErrorKind::invalidArgument,
                                 QStringLiteral("分片大小必须在 100KB 到 5GB 之间"));
    }
    if (layout.partCount < 1 || layout.partCount > kMaxParts) {
        throw OssClientException(OssErrorKind::invalidArgument,
                                 QStringLiteral("分片数量必须在 1 到 10000 之间"));
    }
    report(0, size);

    QString uploadId;
    std::exception_ptr failure;
    try {
        const OssInitiateResult initiated =
            co_await client.initiateMultipartUpload(objectKey, options);
        if (initiated.uploadId.isEmpty()) {
            throw OssClientException(OssErrorKind::initiateMultipartFailed,
                                     QStringLiteral("初始化分片上传失败, uploadId 为空。"),
                                     initiated.response, initiated.response.request);
        }
        uploadId = initiated.uploadId;

        QList<OssPartRecord> records;
        qint64 done = 0;
        for (qint64 i = 0; i < layout.partCount; ++i) {
            if (cancelToken && cancelToken->isCancelled())
                throwCancelled();
            const qint64 length = std::min(layout.partSize, size - i * layout.partSize);
            if (length < 1)
                break;
            const std::function<void(qint64)> partProgress = partProgressOf(report, done, size);
            records.append(co_await uploadPart(client, filePath, length, objectKey,
                                               i * layout.partSize, partProgress, options, i + 1,
                                               uploadId));
            done += length;
            report(done, size);
        }
        if (records.size() != layout.partCount) {
            throw OssClientException(
                OssErrorKind::uploadPartFailed,
                QStringLiteral("部分分片上传失败,预期 %1 个分片,实际成功 %2 个。")
                    .arg(layout.partCount)
                    .arg(records.size()));
        }
        QList<OssCompletedPart> parts;
        for (const OssPartRecord &record : records)
            parts.append({record.partNumber, record.etag});
        co_await client.completeMultipartUpload(objectKey, uploadId, parts, options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (!uploadId.isEmpty()) {
        try {
            // Without the caller's token: a cancelled upload is still aborted.
            co_await client.abortMultipartUpload(objectKey, uploadId);
        } catch (...) {
            // The upload failed already; a failing abort changes nothing about that.
        }
    }
    std::rethrow_exception(reported(failure));
}

QCoro::Task<OssPartRecord> OSSMultipartUploadService::uploadPart(
    OssClient &client, QString filePath, qint64 partSize, QString objectKey, qint64 offset,
    std::function<void(qint64)> onSendProgress, OssRequestOptions options, qint64 partNumber,
    QString uploadId)
{
    OssSendProgress progress;
    if (onSendProgress)
        progress = [onSendProgress](qint64 sent, qint64) { onSendProgress(sent); };
    const QUrl url =
        client.objectUrl(objectKey, {{QStringLiteral("partNumber"), QString::number(partNumber)},
                                     {QStringLiteral("uploadId"), uploadId}});
    const WebResponse response =
        co_await client.uploadPartFromFile(objectKey, uploadId, partNumber, filePath, offset,
                                           partSize, std::move(options), std::move(progress));
    QString etag = QString::fromUtf8(response.headers.value("ETag").value_or(QByteArray()));
    etag.remove(QLatin1Char('"'));
    if (etag.trimmed().isEmpty()) {
        const OssRequestInfo request{"PUT", url};
        throw OssClientException(
            OssErrorKind::uploadPartFailed,
            QStringLiteral("分片 %1 上传响应中缺少 ETag。").arg(partNumber),
            OssResponseInfo{response.statusCode, response.headers, response.body, request},
            request);
    }
    OssPartRecord record;
    record.etag = etag;
    record.lastModified = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    record.partNumber = partNumber;
    record.size = partSize;
    co_return record;
}

} // namespace velmo
