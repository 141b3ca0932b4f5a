#pragma once

// Keeps the display awake while a screen part is shown: owned by that part, it takes the
// platform's screen wake lock when the part is first shown and lets go of it when the part goes.
// Failures of the lock are ignored.

#include "core/player/platform/screen_awake.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmo {

// Takes the platform's wake lock; the application's is holdScreenAwake.
using ScreenAwakeSource = std::function<std::unique_ptr<ScreenAwakeHold>()>;

class KeepScreenAwake : public QObject
{
    Q_OBJECT

public:
    // Owned by `owner` (its child); the lock is taken at its first show.
    KeepScreenAwake(QWidget &owner, ScreenAwakeSource source);
    ~KeepScreenAwake() override;

    bool isHolding() const { return m_hold != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take();

    ScreenAwakeSource m_source;
    std::unique_ptr<ScreenAwakeHold> m_hold;
    bool m_taken = false;
};

// The platform's wake lock, named for the session bus's inhibit request.
ScreenAwakeSource platformScreenAwakeSource(const QString &reason);

} // namespace velmo
