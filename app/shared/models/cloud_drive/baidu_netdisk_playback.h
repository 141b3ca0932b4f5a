#pragma once

// A transcoded (HLS) stream of one Baidu Netdisk video with the headers every request for it
// needs. Only read: two readings of the same answer are distinct values. When the stream cannot
// be read the player uses the file's other playback addresses.

#include "core/json/json.h"
#include "core/utils/string_map.h"

#include <QString>

namespace velmo {

class BaiduNetdiskPlaybackStream
{
public:
    // A missing, null or empty "streamUrl" throws json::FormatError "百度播放流地址为空", a
    // non-text one json::TypeError. Header values that are not text become their text form; a
    // "httpHeaders" that is not an object gives no headers, and an entry whose name or value holds
    // a line break or NUL is left out.
    static BaiduNetdiskPlaybackStream fromJson(const json::Value &value);

    const QString &streamUrl() const { return m_streamUrl; }
    const StringMap &httpHeaders() const { return m_httpHeaders; }

private:
    BaiduNetdiskPlaybackStream() = default;

    QString m_streamUrl;
    StringMap m_httpHeaders;
};

} // namespace velmo
