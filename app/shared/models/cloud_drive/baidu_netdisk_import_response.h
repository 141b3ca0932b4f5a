#pragma once

// The server's answer for a media file picked on the Baidu Netdisk cloud drive: the file's
// metadata and a direct download link. The file id is written "fs_id".

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>

#include <optional>

namespace velmo {

struct BaiduNetdiskFileThumb
{
    std::optional<QString> url3;

    bool operator==(const BaiduNetdiskFileThumb &) const = default;
    static BaiduNetdiskFileThumb fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BaiduNetdiskFileThumb &record, size_t seed = 0) noexcept;

struct BaiduNetdiskFileMeta
{
    // The drive's category of the file.
    static constexpr qint64 kVideoCategory = 1;

    qint64 category = 0;
    QString filename;
    qint64 fsId = 0;
    // Whole seconds.
    qint64 duration = 0;
    qint64 size = 0;
    std::optional<BaiduNetdiskFileThumb> thumbs;

    // Category 1 is a video file; every other category is handled as audio.
    bool isVideo() const { return category == kVideoCategory; }

    bool operator==(const BaiduNetdiskFileMeta &) const = default;
    static BaiduNetdiskFileMeta fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BaiduNetdiskFileMeta &record, size_t seed = 0) noexcept;

struct BaiduNetdiskImportResponse
{
    BaiduNetdiskFileMeta meta;
    QString downloadLink;

    bool operator==(const BaiduNetdiskImportResponse &) const = default;
    static BaiduNetdiskImportResponse fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BaiduNetdiskImportResponse &record, size_t seed = 0) noexcept;

} // namespace velmo
