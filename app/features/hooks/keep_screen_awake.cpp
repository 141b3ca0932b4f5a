#include "features/hooks/keep_screen_awake.h"

#include <QEvent>

namespace velmo {

KeepScreenAwake::KeepScreenAwake(QWidget &owner, ScreenAwakeSource source)
    : QObject(&owner)
    , m_source(std::move(source))
{
    owner.installEventFilter(this);
    if (owner.isVisible())
        take();
}

KeepScreenAwake::~KeepScreenAwake() = default;

bool KeepScreenAwake::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == parent())
        take();
    return QObject::eventFilter(watched, event);
}

void KeepScreenAwake::take()
{
    if (m_taken)
        return;
    m_taken = true;
    try {
        if (m_source)
            m_hold = m_source();
    } catch (...) {
        m_hold.reset();
    }
}

ScreenAwakeSource platformScreenAwakeSource(const QString &reason)
{
    return [reason] { return holdScreenAwake(reason); };
}

} // namespace velmo
