#pragma once

// Small services that tell the application about the device and the system.

#include <QString>

#include <functional>
#include <memory>

namespace velmo {

struct DeviceMetadata
{
    QString deviceName;
    QString deviceType;
    QString platform;
    QString osVersion;

    bool operator==(const DeviceMetadata &) const = default;
};

size_t qHash(const DeviceMetadata &record, size_t seed = 0) noexcept;

class DeviceInfoService
{
public:
    using Resolver = std::function<DeviceMetadata()>;

    // `resolver` replaces the system's record (tests).
    explicit DeviceInfoService(Resolver resolver = {});

    // Resolved on the first call and the same object afterwards. A failure of the first
    // resolution reaches the caller and is not remembered, so a later call tries again.
    std::shared_ptr<const DeviceMetadata> getDeviceMetadata();

    static DeviceMetadata resolveFromSystem();

private:
    Resolver m_resolver;
    std::shared_ptr<const DeviceMetadata> m_metadata;
};

// Switches the system's own interface between full-screen and normal mode. The desktop's full
// screen is the window's own, so these change nothing visible here; they record the request.
class SystemUIServiceImpl
{
public:
    enum class Mode { edgeToEdge, immersiveSticky };
    enum class Orientation { any, landscape, portraitUp };

    void enterFullscreen(bool tabletLayout);
    void exitFullscreen(bool tabletLayout);

    Mode mode() const { return m_mode; }
    Orientation orientation() const { return m_orientation; }

private:
    Mode m_mode = Mode::edgeToEdge;
    Orientation m_orientation = Orientation::any;
};

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The application lifecycle state last reported by the engine, for diagnostics.
class AppVisibility
{
public:
    static AppLifecycleState lifecycleState();
    static void setLifecycleState(AppLifecycleState state);
};

} // namespace velmo
