#include "core/services/connectivity_monitor.h"

namespace velmo {

void ConnectivityMonitor::reportConnectivity(const QList<ConnectionKind> &kinds)
{
    if (m_lastReported && *m_lastReported == kinds)
        return;
    m_lastReported = kinds;
    Q_EMIT connectivityChanged(kinds);
}

} // namespace velmo
