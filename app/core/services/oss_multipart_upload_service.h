#pragma once

// A local file uploaded to object storage as a multipart upload, each part streamed from disk, and
// the rule that cuts a file into parts. The background upload cuts a resumed upload with the same
// rule, so an upload always continues with the parts it began with, and drives `uploadPart`
// itself. Failures are OssClientExceptions with the messages below; a failure after the upload
// was initiated aborts it first.

#include "core/api_client/cancel_token.h"
#include "core/services/oss_service.h"

#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

struct OssPartLayout
{
    qint64 partCount = 1;
    qint64 partSize = 0;

    // The byte offset and length of part `number` (from 1).
    qint64 offsetOf(qint64 number) const { return (number - 1) * partSize; }
    qint64 lengthOf(qint64 number, qint64 fileSize) const
    {
        return qMin(partSize, fileSize - offsetOf(number));
    }
};

// What one uploaded part yields: kept for the completion request and, by the background upload,
// for resuming.
struct OssPartRecord
{
    // Without double quotes.
    QString etag;
    // The upload time, UTC, ISO-8601.
    QString lastModified;
    qint64 partNumber = 0;
    qint64 size = 0;

    bool operator==(const OssPartRecord &) const = default;
};

size_t qHash(const OssPartRecord &record, size_t seed = 0) noexcept;

class OSSMultipartUploadService
{
public:
    static constexpr qint64 kMinPartSize = 102'400;
    static constexpr qint64 kMaxPartSize = 5'368'709'120;
    static constexpr qint64 kMaxParts = 10'000;

    // Base part size by file size (512 KiB under 10 MiB, 1 MiB under 100 MiB, 2 MiB under 500
    // MiB, else 5 MiB), the count clamped to 1..10,000, the size raised to 100 KiB when parts
    // would be smaller. An empty file is one part of size 0.
    static OssPartLayout partLayout(qint64 fileSize);

    // Uploads the file under the full key: a file under 100 KiB in one put, a larger one part
    // after part. `onProgress` is told (bytes done, total bytes).
    static QCoro::Task<void> uploadFile(OssClient &client, QString filePath, QString objectKey,
                                        std::optional<CancelToken> cancelToken = std::nullopt,
                                        std::function<void(qint64, qint64)> onProgress = {});

    // Uploads `partSize` bytes of the file from `offset` as part `partNumber` of `uploadId`;
    // `onSendProgress` is told the bytes of this part sent so far.
    static QCoro::Task<OssPartRecord> uploadPart(OssClient &client, QString filePath,
                                                 qint64 partSize, QString objectKey, qint64 offset,
                                                 std::function<void(qint64)> onSendProgress,
                                                 OssRequestOptions options, qint64 partNumber,
                                                 QString uploadId);
};

} // namespace velmo
