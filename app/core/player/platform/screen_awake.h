#pragma once

// Keeps the display from sleeping or blanking while a hold lives (a video shown). On Windows the
// thread's execution state asks for the display; on Linux the desktop's screensaver inhibit over
// the session bus. Where neither is available a hold does nothing: it never pretends.

#include <QString>

#include <memory>

namespace velmo {

class ScreenAwakeHold
{
public:
    virtual ~ScreenAwakeHold() = default;
    // Whether the platform took the request.
    virtual bool isSupported() const = 0;
};

std::unique_ptr<ScreenAwakeHold> holdScreenAwake(const QString &reason);

} // namespace velmo
