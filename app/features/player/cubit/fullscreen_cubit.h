#pragma once

// Whether the player is in full screen, whether its control overlay shows, and whether the user
// locked the controls. One holder per player route; the full-screen view times the overlay's
// hiding itself.

#include "core/services/device_info_service.h"
#include "shared/cubit/cubit.h"

#include <QMetaType>
#include <QString>

#include <variant>

namespace velmo {

struct FullscreenInitial
{
    bool showOverlay = false;

    bool operator==(const FullscreenInitial &) const = default;
};

size_t qHash(const FullscreenInitial &record, size_t seed = 0) noexcept;

struct FullscreenNormal
{
    bool showOverlay = false;

    bool operator==(const FullscreenNormal &) const = default;
};

size_t qHash(const FullscreenNormal &record, size_t seed = 0) noexcept;

struct FullscreenFullscreen
{
    bool showOverlay = false;
    bool controlsLocked = false;

    bool operator==(const FullscreenFullscreen &) const = default;
};

size_t qHash(const FullscreenFullscreen &record, size_t seed = 0) noexcept;

using FullscreenState = std::variant<FullscreenInitial, FullscreenNormal, FullscreenFullscreen>;

bool isOverlayVisible(const FullscreenState &state);
// The controls are locked (full screen only).
bool isLocked(const FullscreenState &state);
// "FullscreenState.fullscreen(showOverlay: true, controlsLocked: false)" and the like.
QString toString(const FullscreenState &state);

class FullscreenCubit : public Cubit<FullscreenState>
{
    Q_OBJECT
public:
    // `systemUi` outlives the holder; `isTablet` is the route's layout at creation.
    FullscreenCubit(SystemUIServiceImpl &systemUi, bool isTablet, QObject *parent = nullptr);
    ~FullscreenCubit() override;

    void toggleFullscreen();
    void enterFullscreen();
    // Drops a lock.
    void exitFullscreen();
    // Neither changes anything while the controls are locked.
    void showOverlay();
    void hideOverlay();
    void toggleOverlay();
    // In full screen only.
    void toggleLock();

    // Leaves full screen first, so that the system UI comes back.
    void close() override;

private:
    SystemUIServiceImpl &m_systemUi;
    bool m_isTablet;
};

} // namespace velmo
