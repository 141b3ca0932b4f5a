#include "shared/models/cloud_drive/baidu_netdisk_file.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <QStringList>

namespace velmo {

BaiduNetdiskFile BaiduNetdiskFile::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskFile");
    BaiduNetdiskFile file;
    file.fsId = in.required<qint64>("fs_id");
    file.path = in.required<QString>("path");
    file.serverFilename = in.required<QString>("server_filename");
    file.size = in.required<qint64>("size");
    file.isdir = in.required<qint64>("isdir");
    file.category = in.optional<qint64>("category");
    file.serverMtime = in.optional<qint64>("server_mtime");
    file.serverCtime = in.optional<qint64>("server_ctime");
    file.thumbnailUrl = in.optional<QString>("thumbnail_url");
    return file;
}

json::Object BaiduNetdiskFile::toJson() const
{
    json::ObjectWriter out;
    out.set("fs_id", fsId)
        .set("path", path)
        .set("server_filename", serverFilename)
        .set("size", size)
        .set("isdir", isdir)
        .set("category", category)
        .set("server_mtime", serverMtime)
        .set("server_ctime", serverCtime)
        .set("thumbnail_url", thumbnailUrl);
    return out.take();
}

QString BaiduNetdiskFile::toString() const
{
    return RecordText("BaiduNetdiskFile")
        .field("fsId", fsId)
        .field("path", path)
        .field("serverFilename", serverFilename)
        .field("size", size)
        .field("isdir", isdir)
        .field("category", category)
        .field("serverMtime", serverMtime)
        .field("serverCtime", serverCtime)
        .field("thumbnailUrl", thumbnailUrl)
        .take();
}

VELMO_RECORD_HASH(BaiduNetdiskFile)

namespace BaiduNetdiskFileX {

bool isFolder(const BaiduNetdiskFile &file)
{
    return file.isdir == 1;
}

QString extension(const BaiduNetdiskFile &file)
{
    if (isFolder(file))
        return QString();
    const qsizetype dot = file.serverFilename.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return file.serverFilename.mid(dot).toLower();
}

bool isAudioFile(const BaiduNetdiskFile &file)
{
    static const QStringList audio{QStringLiteral(".mp3"), QStringLiteral(".m4a"),
                                   QStringLiteral(".wav"), QStringLiteral(".flac"),
                                   QStringLiteral(".aac"), QStringLiteral(".ogg"),
                                   QStringLiteral(".wma"), QStringLiteral(".ape")};
    return !isFolder(file) && audio.contains(extension(file));
}

QString formattedSize(const BaiduNetdiskFile &file)
{
    if (isFolder(file))
        return QStringLiteral("-");
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    const auto scaled = [&](qint64 unit, const char *suffix) -> QString {
        return QString::number(double(file.size) / double(unit), 'f', 2) + QLatin1String(suffix);
    };
    if (file.size >= gb)
        return scaled(gb, " GB");
    if (file.size >= mb)
        return scaled(mb, " MB");
    if (file.size >= kb)
        return scaled(kb, " KB");
    return QString::number(file.size) + QStringLiteral(" B");
}

} // namespace BaiduNetdiskFileX

} // namespace velmo
