#pragma once

// Fixed texts and sizes of the host program. The texts are the product's own and not localised.

namespace velmo::runner {

// The product name: the window title and the caption of the host's message boxes.
inline constexpr char kProductName[] = "Velmorakinto";
// The single-instance guard; "Local\" keeps it per logon session.
inline constexpr char kSingleInstanceName[] = "Local\\Brisko.Velmorakinto.SingleInstance";
// The one window class of the host, shared by window creation and the search of a second copy.
inline constexpr char kWindowClassName[] = "VELMORAKINTO_RUNNER_WINDOW";
// The asset folder beside the executable.
inline constexpr char kAssetsFolder[] = "data";

// A running copy's window was found and brought to the front.
inline constexpr char kAlreadyOpenMessage[] = "Velmorakinto已经打开，已切换到现有窗口。";
// A running copy holds the guard but has no window yet.
inline constexpr char kAlreadyStartingMessage[] = "Velmorakinto已经在启动中，请稍等。";

struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point &) const = default;
};

struct Size
{
    int width = 0;
    int height = 0;
    bool operator==(const Size &) const = default;
};

// The first frame in logical units; the window scales it by the monitor's DPI.
inline constexpr Point kInitialOrigin{10, 10};
inline constexpr Size kInitialSize{1280, 720};

// The integer value times the scale factor, truncated toward zero.
inline int ScaleToDpi(int value, double scale)
{
    return static_cast<int>(value * scale);
}

} // namespace velmo::runner
