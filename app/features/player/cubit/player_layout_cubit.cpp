#include "features/player/cubit/player_layout_cubit.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"

#include <algorithm>

namespace velmo {

VELMO_RECORD_HASH(PlayerLayoutState)

PlayerLayoutState PlayerLayoutState::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "PlayerLayoutState");
    PlayerLayoutState state;
    state.videoRatio = in.valueOr<double>("videoRatio", kDefaultVideoRatio);
    return state;
}

json::Object PlayerLayoutState::toJson() const
{
    json::ObjectWriter out;
    out.set("videoRatio", videoRatio);
    return out.take();
}

PlayerLayoutCubit::PlayerLayoutCubit(PersistedStateStore &store, QObject *parent)
    : HydratedCubit<PlayerLayoutState>(PlayerLayoutState{}, store,
                                       QStringLiteral("PlayerLayoutCubit"), parent)
{}

void PlayerLayoutCubit::setVideoRatio(double ratio)
{
    const double clamped =
        std::clamp(ratio, PlayerLayoutState::kMinVideoRatio, PlayerLayoutState::kMaxVideoRatio);
    if (clamped == state().videoRatio)
        return;
    emitState(PlayerLayoutState{clamped});
}

} // namespace velmo
