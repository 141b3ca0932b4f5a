#pragma once

// Audio-only and ranged addresses of MP4 files on the application's CDN (`Constant::cdnUrl()`):
// the query parameter `ali_audio_only` = "1" asks the CDN for the audio alone, `start` and `end`
// (in seconds) for a window of it. Only the query is rewritten: the pieces kept stay exactly as
// written, the fragment stays last.
//
//     QString audio = AliCdnAudioOnlyUrl::rewriteQuery(url, {{"ali_audio_only", "1"}},
//                                                      {"ali_audio_only", "start", "end"});
//     QString clip = AliCdnAudioOnlyUrl::withRange(audio, 1500ms, 4s);

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

namespace velmo {

class AliCdnAudioOnlyUrl
{
public:
    AliCdnAudioOnlyUrl() = delete;

    // An MP4 on the CDN whose query holds `ali_audio_only` with the value "1".
    static bool isAudioOnly(const QString &url);
    // The window start set (a negative start counts as 0); unchanged when not audio-only.
    static QString withStart(const QString &url, std::chrono::microseconds start);
    // The window set; only the start when it is at or after the end; unchanged when not
    // audio-only.
    static QString withRange(const QString &url, std::chrono::microseconds start,
                             std::chrono::microseconds end);

    // Drops the query pieces whose decoded name is in `removed`, then appends `parameters`
    // (encoded as query components), in order.
    static QString rewriteQuery(const QString &url,
                                const QList<std::pair<QString, QString>> &parameters,
                                const QStringList &removed);
    // Whole seconds as "2", else up to three decimals ("1.5", "12.345"); below a millisecond is
    // dropped.
    static QString formatSeconds(std::chrono::microseconds duration);
    // An http or https address on the CDN's host whose path ends with ".mp4".
    static bool isSupportedCdnMp4(const std::optional<QString> &url);
    // An http or https address as it is, a path without scheme under the CDN's address; none for
    // anything else, a "file://" path or a path without a CDN address.
    static std::optional<QString> resolveMediaUrl(const std::optional<QString> &path);
};

} // namespace velmo
