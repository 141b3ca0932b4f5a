#pragma once

// How much of the player's width the video takes beside the transcript, for the whole
// application and across runs (under "PlayerLayoutCubit" in the persisted-state store).

#include "core/json/json.h"
#include "shared/cubit/hydrated_cubit.h"

#include <QString>

namespace velmo {

struct PlayerLayoutState
{
    static constexpr double kDefaultVideoRatio = 0.5;
    static constexpr double kMinVideoRatio = 0.3;
    static constexpr double kMaxVideoRatio = 0.7;

    double videoRatio = kDefaultVideoRatio;

    bool operator==(const PlayerLayoutState &) const = default;

    // {"videoRatio": number}; a missing or null member reads as 0.5. A stored value outside the
    // allowed range is used as it is.
    static PlayerLayoutState fromJson(const json::Value &value);
    json::Object toJson() const;
};

size_t qHash(const PlayerLayoutState &record, size_t seed = 0) noexcept;

class PlayerLayoutCubit : public HydratedCubit<PlayerLayoutState>
{
    Q_OBJECT
public:
    explicit PlayerLayoutCubit(PersistedStateStore &store, QObject *parent = nullptr);

    // Clamped to 0.3 to 0.7; publishes only a changed value.
    void setVideoRatio(double ratio);
};

} // namespace velmo
