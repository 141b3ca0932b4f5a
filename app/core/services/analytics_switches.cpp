#include "core/services/analytics_switches.h"

namespace velmo {

AnalyticsSwitches::AnalyticsSwitches(QObject *parent)
    : QObject(parent)
{}

void AnalyticsSwitches::enableSentry()
{
    if (m_sentryEnabled)
        return;
    m_sentryEnabled = true;
    Q_EMIT sentryEnabledChanged();
}

} // namespace velmo
