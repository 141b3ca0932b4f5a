#include "core/services/network_information_connectivity.h"

namespace velmo {

NetworkInformationConnectivity::NetworkInformationConnectivity(QObject *parent)
    : ConnectivityMonitor(parent)
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    m_information = QNetworkInformation::instance();
    if (!m_information)
        return;
    auto report = [this] { reportConnectivity(currentKinds()); };
    connect(m_information, &QNetworkInformation::reachabilityChanged, this, report);
    connect(m_information, &QNetworkInformation::transportMediumChanged, this, report);
}

QCoro::Task<QList<ConnectionKind>> NetworkInformationConnectivity::checkConnectivity()
{
    co_return currentKinds();
}

QList<ConnectionKind> NetworkInformationConnectivity::currentKinds() const
{
    if (!m_information)
        return {ConnectionKind::other};
    return kindsOf(m_information->reachability(), m_information->transportMedium());
}

QList<ConnectionKind>
NetworkInformationConnectivity::kindsOf(QNetworkInformation::Reachability reachability,
                                        QNetworkInformation::TransportMedium medium)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    if (reachability == Reachability::Disconnected)
        return {ConnectionKind::none};
    switch (medium) {
    case Medium::Ethernet:
        return {ConnectionKind::ethernet};
    case Medium::WiFi:
        return {ConnectionKind::wifi};
    case Medium::Cellular:
        return {ConnectionKind::mobile};
    case Medium::Bluetooth:
        return {ConnectionKind::bluetooth};
    case Medium::Unknown:
        break;
    }
    return {ConnectionKind::other};
}

} // namespace velmo
