#include "shared/models/cloud_drive/baidu_netdisk_import_response.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

BaiduNetdiskFileThumb BaiduNetdiskFileThumb::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskFileThumb");
    return {in.optional<QString>("url3")};
}

json::Object BaiduNetdiskFileThumb::toJson() const
{
    json::ObjectWriter out;
    out.set("url3", url3);
    return out.take();
}

QString BaiduNetdiskFileThumb::toString() const
{
    return RecordText("BaiduNetdiskFileThumb").field("url3", url3).take();
}

BaiduNetdiskFileMeta BaiduNetdiskFileMeta::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskFileMeta");
    BaiduNetdiskFileMeta meta;
    meta.category = in.required<qint64>("category");
    meta.filename = in.required<QString>("filename");
    meta.fsId = in.required<qint64>("fs_id");
    meta.duration = in.required<qint64>("duration");
    meta.size = in.required<qint64>("size");
    meta.thumbs = in.optional<BaiduNetdiskFileThumb>("thumbs");
    return meta;
}

json::Object BaiduNetdiskFileMeta::toJson() const
{
    json::ObjectWriter out;
    out.set("category", category)
        .set("filename", filename)
        .set("fs_id", fsId)
        .set("duration", duration)
        .set("size", size)
        .set("thumbs", thumbs);
    return out.take();
}

QString BaiduNetdiskFileMeta::toString() const
{
    return RecordText("BaiduNetdiskFileMeta")
        .field("category", category)
        .field("filename", filename)
        .field("fsId", fsId)
        .field("duration", duration)
        .field("size", size)
        .field("thumbs", thumbs)
        .take();
}

BaiduNetdiskImportResponse BaiduNetdiskImportResponse::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskImportResponse");
    BaiduNetdiskImportResponse response;
    response.meta = in.required<BaiduNetdiskFileMeta>("meta");
    response.downloadLink = in.required<QString>("downloadLink");
    return response;
}

json::Object BaiduNetdiskImportResponse::toJson() const
{
    json::ObjectWriter out;
    out.set("meta", meta).set("downloadLink", downloadLink);
    return out.take();
}

QString BaiduNetdiskImportResponse::toString() const
{
    return RecordText("BaiduNetdiskImportResponse")
        .field("meta", meta)
        .field("downloadLink", downloadLink)
        .take();
}

VELMO_RECORD_HASH(BaiduNetdiskFileThumb)
VELMO_RECORD_HASH(BaiduNetdiskFileMeta)
VELMO_RECORD_HASH(BaiduNetdiskImportResponse)

} // namespace velmo
