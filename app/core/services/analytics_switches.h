#pragma once

// The application-wide analytics switches: whether the analytics start has run, whether crash
// reports may be sent, and whether screen views and rage clicks may be recorded. All are off at
// start; the analytics start (after the user's privacy consent) turns them on once, and nothing
// turns them off again for the rest of the run, so a changed configuration takes effect at the
// next start. The application root owns the one instance and hands it by reference to the crash
// reporter's filters, the screen-view observer and the analytics services.

#include <QObject>

namespace velmo {

class AnalyticsSwitches : public QObject
{
    Q_OBJECT

public:
    explicit AnalyticsSwitches(QObject *parent = nullptr);

    // The analytics start has run.
    bool initialized() const { return m_initialized; }
    // Crash reports and crash-reporting log records may be sent.
    bool sentryEnabled() const { return m_sentryEnabled; }
    // Screen-view events may be recorded.
    bool screenEventsEnabled() const { return m_screenEventsEnabled; }
    // Rage-click events may be sent.
    bool rageclickEventsEnabled() const { return m_rageclickEventsEnabled; }

    // Each turns its switch on for the rest of the run; turning on a switch that is on does
    // nothing.
    void markInitialized() { m_initialized = true; }
    // Emits sentryEnabledChanged the first time.
    void enableSentry();
    void enableScreenEvents() { m_screenEventsEnabled = true; }
    void enableRageclickEvents() { m_rageclickEventsEnabled = true; }

Q_SIGNALS:
    // The crash-report switch turned on (once per run): the crash reporter may now send what it
    // held back, such as the reports of an earlier native crash.
    void sentryEnabledChanged();

private:
    bool m_initialized = false;
    bool m_sentryEnabled = false;
    bool m_screenEventsEnabled = false;
    bool m_rageclickEventsEnabled = false;
};

} // namespace velmo
