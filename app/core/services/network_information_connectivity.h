#pragma once

// The program's connectivity monitor over the system's network information (the toolkit's
// network-information backend: the network list manager on Windows, NetworkManager on Linux).
// Without a backend the device is taken to be connected ("other"), so the configuration holder
// relies on the server probe and the API client's reports alone.

#include "core/services/connectivity_monitor.h"

#include <QNetworkInformation>

namespace velmo {

class NetworkInformationConnectivity final : public ConnectivityMonitor
{
    Q_OBJECT

public:
    // Loads the system's default backend when none is loaded yet.
    explicit NetworkInformationConnectivity(QObject *parent = nullptr);

    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override;

    // The connection kinds of a reachability and a transport medium: none when disconnected,
    // else the medium's kind ("other" for an unknown one).
    static QList<ConnectionKind> kindsOf(QNetworkInformation::Reachability reachability,
                                         QNetworkInformation::TransportMedium medium);

private:
    QList<ConnectionKind> currentKinds() const;

    QNetworkInformation *m_information = nullptr;
};

} // namespace velmo
