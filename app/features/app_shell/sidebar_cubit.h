#pragma once

// The desktop shell's sidebar: whether it is shown and how wide it is. One holder lives for the
// whole run (an app-wide provider); its state is kept in the persisted-state store under
// "SidebarCubit", so the sidebar reopens after a restart as it was left.

#include "core/json/json.h"
#include "shared/cubit/hydrated_cubit.h"

#include <QString>

namespace velmo {

struct SidebarState
{
    static constexpr double kDefaultWidth = 220.0;
    static constexpr double kMinimumWidth = 220.0;
    static constexpr double kMaximumWidth = 420.0;

    bool open = true;
    // Logical pixels, while shown.
    double width = kDefaultWidth;

    bool operator==(const SidebarState &) const = default;

    // "open" and "width" missing or null read as the defaults; a member of another type throws.
    static SidebarState fromJson(const json::Value &value);
    json::Object toJson() const;
};
size_t qHash(const SidebarState &record, size_t seed = 0) noexcept;

QString toString(const SidebarState &state);

class SidebarCubit : public HydratedCubit<SidebarState>
{
public:
    static QString storageKey() { return QStringLiteral("SidebarCubit"); }

    // The store outlives the holder.
    explicit SidebarCubit(PersistedStateStore &store, QObject *parent = nullptr);

    // Shows a hidden sidebar, hides a shown one; the width stays.
    void toggle();
    // Clamps `width` to 220..420 and publishes it when it differs from the current width.
    void setWidth(double width);
};

} // namespace velmo
