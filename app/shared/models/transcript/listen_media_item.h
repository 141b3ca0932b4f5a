#pragma once

// One entry of the background audio queue that the listen player fills from transcripts.

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace velmo {

struct ListenMediaItem
{
    // The audio address to play.
    QString id;
    QString title;
    std::optional<QString> artist;
    std::chrono::seconds duration{0};
    std::optional<QUrl> artUri;
    bool playable = true;
    // "transcriptId" and "collectionId" as decimal text; a null QVariant for no collection.
    QVariantMap extras;

    bool operator==(const ListenMediaItem &) const = default;
};

size_t qHash(const ListenMediaItem &record, size_t seed = 0) noexcept;

} // namespace velmo
