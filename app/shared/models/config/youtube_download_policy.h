#pragma once

// The server's policy for YouTube downloads: the client configurations to use for audio and for
// offline video, in order of preference, how many of them to try, and the stream format tags to
// avoid. Read strictly: a policy that breaks any rule is rejected whole, never repaired.

#include "core/json/json.h"

#include <QList>
#include <QStringList>

namespace velmo {

struct YoutubeDownloadPolicy
{
    static constexpr qint64 kSchemaVersion = 1;
    static constexpr qint64 kMinDownloadClients = 1;
    static constexpr qint64 kMaxDownloadClients = 3;
    static constexpr qint64 kMaxStreamTag = 10000;
    static constexpr qsizetype kMaxBlockedStreamTags = 64;

    // Not empty, each name once. Names unknown to the downloader are kept.
    QStringList audioClients;
    QStringList offlineVideoClients;
    // 1 to 3.
    qint64 maxDownloadClients = kMinDownloadClients;
    // Each 0 to 10,000, each once.
    QList<qint64> blockedStreamTags;

    // Throws json::FormatError with "Unsupported YouTube download policy" unless `schemaVersion`
    // is 1, "Invalid YouTube download limits" for a `maxDownloadClients` that is not an integer
    // or a `blockedStreamTags` that is not a list of at most 64 integers from 0 to 10,000, and
    // "Invalid audioClients" or "Invalid offlineVideoClients" for a client list that is not a
    // non-empty list of texts; checked in that order. `maxDownloadClients` is then clamped to 1
    // to 3, and repeats are dropped from the lists.
    static YoutubeDownloadPolicy fromJson(const json::Value &value);
};

} // namespace velmo
