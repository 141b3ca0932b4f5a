#pragma once

// A Baidu Netdisk file the user has already imported, with the transcript made from it.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "shared/models/transcript/transcript_status.h"

#include <QString>

namespace velmo {

struct BaiduNetdiskFsIdItem
{
    qint64 fsId = 0;
    qint64 transcriptId = 0;
    // Required: a missing or unknown status fails the reading.
    TranscriptStatus status = TranscriptStatus::idle;

    bool operator==(const BaiduNetdiskFsIdItem &) const = default;
    static BaiduNetdiskFsIdItem fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BaiduNetdiskFsIdItem &record, size_t seed = 0) noexcept;

} // namespace velmo
