#include "features/notifications/reminder_lifecycle.h"

#include "core/services/app_process_state.h"
#include "features/notifications/reminder_cubit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace velmo {

ReminderLifecycle::ReminderLifecycle(ReminderCubit &reminders, AppLifecycleEvents *lifecycle,
                                     std::function<void()> goHome, QObject *parent)
    : QObject(parent)
    , m_reminders(&reminders)
    , m_goHome(std::move(goHome))
    , m_opened(reminders.state().opened)
{
    if (lifecycle)
        connect(lifecycle, &AppLifecycleEvents::lifecycleStateChanged, this,
                [this](AppLifecycleState state) {
                    if (state == AppLifecycleState::resumed && m_reminders)
                        m_reminders->refresh();
                });
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    connect(&reminders, &CubitBase::stateChanged, this, [this] {
        if (!m_reminders)
            return;
        const int opened = m_reminders->state().opened;
        const bool grew = opened > m_opened;
        m_opened = opened;
        if (grew && m_goHome)
            m_goHome();
    });
    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        if (m_reminders && m_reminders->isActive())
            m_reminders->handleOpen();
    });
}

ReminderLifecycle::~ReminderLifecycle()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool ReminderLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange &&
        m_reminders)
        m_reminders->refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace velmo
