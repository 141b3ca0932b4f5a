#include "core/time/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace velmo {

namespace {

class QtScheduledTimer final : public ScheduledTimer
{
public:
    QtScheduledTimer(std::chrono::milliseconds delay, bool periodic, std::function<void()> callback)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(!periodic);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(callback));
        m_timer->start(delay);
    }
    // The owner may be destroyed from inside the callback, so the timer goes later.
    ~QtScheduledTimer() override
    {
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }
    void cancel() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer *m_timer;
};

} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::chrono::nanoseconds SystemClock::monotonic() const
{
    return std::chrono::nanoseconds(m_monotonic.nsecsElapsed());
}

std::unique_ptr<ScheduledTimer> SystemClock::schedule(std::chrono::milliseconds delay,
                                                      std::function<void()> callback)
{
    return std::make_unique<QtScheduledTimer>(delay, false, std::move(callback));
}

std::unique_ptr<ScheduledTimer> SystemClock::schedulePeriodic(std::chrono::milliseconds interval,
                                                              std::function<void()> callback)
{
    return std::make_unique<QtScheduledTimer>(interval, true, std::move(callback));
}

} // namespace velmo
