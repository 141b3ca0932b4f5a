#include "shared/models/cloud_drive/baidu_netdisk_playback.h"

#include "core/json/json_reader.h"

namespace velmo {

namespace {

// "百度播放流地址为空" (the playback stream address is empty), spelt with escapes so that the
// text does not depend on how a compiler reads the source file.
const char *const kEmptyBaiduStreamUrl =
    reinterpret_cast<const char *>(u8"\u767e\u5ea6\u64ad\u653e\u6d41\u5730\u5740\u4e3a\u7a7a");

} // namespace

BaiduNetdiskPlaybackStream BaiduNetdiskPlaybackStream::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskPlaybackStream");
    const std::optional<QString> streamUrl = in.optional<QString>("streamUrl");
    if (!streamUrl || streamUrl->isEmpty())
        throw json::FormatError(kEmptyBaiduStreamUrl);

    BaiduNetdiskPlaybackStream stream;
    stream.m_streamUrl = *streamUrl;
    if (const json::Value *headers = in.find("httpHeaders"); headers && headers->is_object()) {
        for (const auto &member : headers->get_object()) {
            const json::Value &header = member.value();
            const QString text = header.is_string() ? json::toQString(header.get_string())
                                                    : QString::fromUtf8(json::toText(header));
            const QString name = json::toQString(member.key());
            // An entry with a line break or NUL could add a line to the request: dropped.
            if (isHeaderSafe(name) && isHeaderSafe(text))
                stream.m_httpHeaders.insert(name, text);
        }
    }
    return stream;
}

} // namespace velmo
