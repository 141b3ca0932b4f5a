#pragma once

// The background audio holder's record: the media session's queue and current item as the
// application keeps them, and whether and how fast the item plays. AudioPlayerCubit holds it and
// keeps it in the persisted-state store under "AudioPlayerCubit".

#include "core/json/json.h"
#include "shared/models/audio/my_media_item.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace velmo {

struct AudioPlayerState
{
    bool isPlaying = false;
    // Stored in whole microseconds.
    std::chrono::microseconds position{0};
    double rate = 1.0;
    QList<MyMediaItem> queue;
    std::optional<MyMediaItem> currentMediaItem;

    bool operator==(const AudioPlayerState &) const = default;

    // Missing or null members read as the initial values; "position" takes any number, cut
    // toward zero, "rate" any number. A member of another kind, or an item without a text "id"
    // or "title", makes the record unreadable (json::TypeError).
    static AudioPlayerState fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const AudioPlayerState &record, size_t seed = 0) noexcept;

} // namespace velmo
