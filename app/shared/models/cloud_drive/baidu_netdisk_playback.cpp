#include "shared/models/cloud_drive/baidu_netdisk_playback.h"

#include "core/json/json_reader.h"

namespace velmo {

BaiduNetdiskPlaybackStream BaiduNetdiskPlaybackStream::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskPlaybackStream");
    const std::optional<QString> streamUrl = in.optional<QString>("streamUrl");
    if (!streamUrl || streamUrl->isEmpty())
        throw json::FormatError("百度播放流地址为空");

    BaiduNetdiskPlaybackStream stream;
    stream.m_streamUrl = *streamUrl;
    if (const json::Value *headers = in.find("httpHeaders"); headers && headers->is_object()) {
        for (const auto &member : headers->get_object()) {
            const json::Value &header = member.value();
            const QString text = header.is_string() ? json::toQString(header.get_string())
                                                    : QString::fromUtf8(json::toText(header));
            stream.m_httpHeaders.insert(json::toQString(member.key()), text);
        }
    }
    return stream;
}

} // namespace velmo
