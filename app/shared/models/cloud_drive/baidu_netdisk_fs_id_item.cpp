#include "shared/models/cloud_drive/baidu_netdisk_fs_id_item.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

BaiduNetdiskFsIdItem BaiduNetdiskFsIdItem::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskFsIdItem");
    BaiduNetdiskFsIdItem item;
    item.fsId = in.required<qint64>("fsId");
    item.transcriptId = in.required<qint64>("transcriptId");
    item.status = in.required("status", transcriptStatusCodec());
    return item;
}

json::Object BaiduNetdiskFsIdItem::toJson() const
{
    json::ObjectWriter out;
    out.set("fsId", fsId)
        .set("transcriptId", transcriptId)
        .set("status", status, transcriptStatusCodec());
    return out.take();
}

QString BaiduNetdiskFsIdItem::toString() const
{
    return RecordText("BaiduNetdiskFsIdItem")
        .field("fsId", fsId)
        .field("transcriptId", transcriptId)
        .field("status", status, transcriptStatusCodec())
        .take();
}

VELMO_RECORD_HASH(BaiduNetdiskFsIdItem)

} // namespace velmo
