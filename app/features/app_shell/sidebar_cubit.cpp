#include "features/app_shell/sidebar_cubit.h"

#include "core/utils/record_hash.h"

#include <QLoggingCategory>

#include <algorithm>

namespace velmo {

VELMO_RECORD_HASH(SidebarState)

namespace {
Q_LOGGING_CATEGORY(lcSidebarCubit, "SidebarCubit")
}

SidebarState SidebarState::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SidebarState");
    SidebarState state;
    state.open = in.valueOr<bool>("open", true);
    state.width = in.valueOr<double>("width", kDefaultWidth);
    return state;
}

json::Object SidebarState::toJson() const
{
    json::ObjectWriter out;
    out.set("open", open).set("width", width);
    return out.take();
}

QString toString(const SidebarState &state)
{
    return QStringLiteral("SidebarState(open: %1, width: %2)")
        .arg(state.open ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(state.width);
}

SidebarCubit::SidebarCubit(PersistedStateStore &store, QObject *parent)
    : HydratedCubit(SidebarState{}, store, storageKey(), parent)
{
    qCDebug(lcSidebarCubit).noquote()
        << QStringLiteral("[SidebarCubit] initial ") + toString(state());
}

void SidebarCubit::toggle()
{
    SidebarState next = state();
    next.open = !next.open;
    emitState(next);
    qCDebug(lcSidebarCubit).noquote()
        << QStringLiteral("[SidebarCubit] toggled ") + QChar(0x2192) + QStringLiteral(" open=") +
               (next.open ? QStringLiteral("true") : QStringLiteral("false"));
}

void SidebarCubit::setWidth(double width)
{
    const double clamped =
        std::clamp(width, SidebarState::kMinimumWidth, SidebarState::kMaximumWidth);
    if (clamped == state().width)
        return;
    SidebarState next = state();
    next.width = clamped;
    emitState(next);
}

} // namespace velmo
