#include "features/audio_player/audio_player_state.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

AudioPlayerState AudioPlayerState::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "AudioPlayerState");
    AudioPlayerState state;
    state.isPlaying = in.valueOr<bool>("isPlaying", false);
    state.position = std::chrono::microseconds(in.valueOr<qint64>("position", 0));
    state.rate = in.valueOr<double>("rate", 1.0);
    state.queue = in.valueOr<QList<MyMediaItem>>("queue", {});
    state.currentMediaItem = in.optional<MyMediaItem>("currentMediaItem");
    return state;
}

json::Object AudioPlayerState::toJson() const
{
    json::ObjectWriter out;
    out.set("isPlaying", isPlaying)
        .set("position", qint64(position.count()))
        .set("rate", rate)
        .set("queue", queue)
        .set("currentMediaItem", currentMediaItem);
    return out.take();
}

QString AudioPlayerState::toString() const
{
    return RecordText("AudioPlayerState")
        .field("isPlaying", isPlaying)
        .field("position", position)
        .field("rate", rate)
        .field("queue", queue)
        .field("currentMediaItem", currentMediaItem)
        .take();
}

VELMO_RECORD_HASH(AudioPlayerState)

} // namespace velmo
