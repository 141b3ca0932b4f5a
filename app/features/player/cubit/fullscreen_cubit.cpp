#include "features/player/cubit/fullscreen_cubit.h"

#include "core/utils/record_hash.h"

namespace velmo {

VELMO_RECORD_HASH(FullscreenInitial)
VELMO_RECORD_HASH(FullscreenNormal)
VELMO_RECORD_HASH(FullscreenFullscreen)

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

FullscreenState withOverlay(const FullscreenState &state, bool show)
{
    if (const auto *full = std::get_if<FullscreenFullscreen>(&state))
        return FullscreenFullscreen{show, full->controlsLocked};
    if (std::holds_alternative<FullscreenNormal>(state))
        return FullscreenNormal{show};
    return FullscreenInitial{show};
}

} // namespace

bool isOverlayVisible(const FullscreenState &state)
{
    return std::visit([](const auto &value) { return value.showOverlay; }, state);
}

bool isLocked(const FullscreenState &state)
{
    const auto *full = std::get_if<FullscreenFullscreen>(&state);
    return full && full->controlsLocked;
}

QString toString(const FullscreenState &state)
{
    if (const auto *full = std::get_if<FullscreenFullscreen>(&state)) {
        return QStringLiteral("FullscreenState.fullscreen(showOverlay: ") +
               boolText(full->showOverlay) + QStringLiteral(", controlsLocked: ") +
               boolText(full->controlsLocked) + QLatin1Char(')');
    }
    const QString name = std::holds_alternative<FullscreenNormal>(state)
                             ? QStringLiteral("normal")
                             : QStringLiteral("initial");
    return QStringLiteral("FullscreenState.") + name + QStringLiteral("(showOverlay: ") +
           boolText(isOverlayVisible(state)) + QLatin1Char(')');
}

FullscreenCubit::FullscreenCubit(SystemUIServiceImpl &systemUi, bool isTablet, QObject *parent)
    : Cubit<FullscreenState>(FullscreenInitial{false}, parent)
    , m_systemUi(systemUi)
    , m_isTablet(isTablet)
{}

FullscreenCubit::~FullscreenCubit()
{
    if (!isClosed())
        close();
}

void FullscreenCubit::toggleFullscreen()
{
    if (std::holds_alternative<FullscreenFullscreen>(state()))
        exitFullscreen();
    else
        enterFullscreen();
}

void FullscreenCubit::enterFullscreen()
{
    m_systemUi.enterFullscreen(m_isTablet);
    emitState(FullscreenFullscreen{isOverlayVisible(state()), false});
}

void FullscreenCubit::exitFullscreen()
{
    m_systemUi.exitFullscreen(m_isTablet);
    emitState(FullscreenNormal{isOverlayVisible(state())});
}

void FullscreenCubit::showOverlay()
{
    if (!isLocked(state()))
        emitState(withOverlay(state(), true));
}

void FullscreenCubit::hideOverlay()
{
    if (!isLocked(state()))
        emitState(withOverlay(state(), false));
}

void FullscreenCubit::toggleOverlay()
{
    if (isOverlayVisible(state()))
        hideOverlay();
    else
        showOverlay();
}

void FullscreenCubit::toggleLock()
{
    if (const auto *full = std::get_if<FullscreenFullscreen>(&state()))
        emitState(FullscreenFullscreen{full->showOverlay, !full->controlsLocked});
}

void FullscreenCubit::close()
{
    if (isClosed())
        return;
    if (std::holds_alternative<FullscreenFullscreen>(state()))
        exitFullscreen();
    Cubit<FullscreenState>::close();
}

} // namespace velmo
