#pragma once

// The rule that cuts a file into multipart-upload parts. The background upload cuts a resumed
// upload with the same rule, so an upload always continues with the parts it began with.

#include <QtGlobal>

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
};

} // namespace velmo
