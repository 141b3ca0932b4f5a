#pragma once

// One entry of a folder on the user's Baidu Netdisk cloud drive, as the server lists it: a
// folder (`isdir` 1) or a file. Its JSON keys are the drive's snake-case keys (`fs_id`,
// `server_filename`, `isdir`, `server_mtime`, `server_ctime`, `thumbnail_url`); numbers are read
// from any JSON number with the fraction cut toward zero.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>

#include <optional>

namespace velmo {

struct BaiduNetdiskFile
{
    // The entry's id on the drive.
    qint64 fsId = 0;
    // The full path on the drive.
    QString path;
    QString serverFilename;
    // Bytes.
    qint64 size = 0;
    // 1 for a folder, anything else for a file.
    qint64 isdir = 0;
    // The drive's category number, as it reports it.
    std::optional<qint64> category;
    std::optional<qint64> serverMtime;
    std::optional<qint64> serverCtime;
    std::optional<QString> thumbnailUrl;

    bool operator==(const BaiduNetdiskFile &) const = default;
    static BaiduNetdiskFile fromJson(const json::Value &value);
    // All nine keys, absent values as null.
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BaiduNetdiskFile &record, size_t seed = 0) noexcept;

// What the drive browser derives from an entry.
namespace BaiduNetdiskFileX {

bool isFolder(const BaiduNetdiskFile &file);
// From the name's last "." to its end in lower case (".mp3"); empty for a folder or a name
// without a dot.
QString extension(const BaiduNetdiskFile &file);
// A file whose extension is one of .mp3 .m4a .wav .flac .aac .ogg .wma .ape.
bool isAudioFile(const BaiduNetdiskFile &file);
// "-" for a folder; else in units of 1024 with two decimals and " GB", " MB" or " KB", or the
// bytes and " B" below 1024.
QString formattedSize(const BaiduNetdiskFile &file);

} // namespace BaiduNetdiskFileX

} // namespace velmo
