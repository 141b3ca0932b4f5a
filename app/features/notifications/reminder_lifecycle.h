#pragma once

// Keeps the reminders in step with the application around the root page: a refresh when the
// application returns to the foreground and when the system's locales change; after the first
// frame, when the reminder holder is active, a check whether the application was opened from a
// reminder; and the Home tab whenever such an opening was counted.

#include <QObject>
#include <QPointer>

#include <functional>

namespace velmo {

class AppLifecycleEvents;
class ReminderCubit;

class ReminderLifecycle final : public QObject
{
    Q_OBJECT

public:
    // `lifecycle` may be null; `goHome` goes to the route named "app". Observes until destroyed.
    ReminderLifecycle(ReminderCubit &reminders, AppLifecycleEvents *lifecycle,
                      std::function<void()> goHome, QObject *parent = nullptr);
    ~ReminderLifecycle() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<ReminderCubit> m_reminders;
    std::function<void()> m_goHome;
    int m_opened = 0;
};

} // namespace velmo
