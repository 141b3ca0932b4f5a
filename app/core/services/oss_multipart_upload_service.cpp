#include "core/services/oss_multipart_upload_service.h"

#include <algorithm>

namespace velmo {

namespace {

qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

} // namespace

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

} // namespace velmo
