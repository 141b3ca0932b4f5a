#pragma once

// The device's network connections as the operating system reports them. The application root
// makes the one monitor of the program (NetworkInformationConnectivity, over the system's network
// information); tests hand a fake. A connection reported here says nothing about whether the
// application server answers; the configuration holder decides that.

#include <QList>
#include <QObject>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// `none` means the device has no connection at all.
enum class ConnectionKind { none, wifi, ethernet, mobile, vpn, bluetooth, other };

class ConnectivityMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The connection kinds now; a list holding `none` without a connection. Throws when the
    // system cannot be asked.
    virtual QCoro::Task<QList<ConnectionKind>> checkConnectivity() = 0;

    // True unless the kinds hold `none`.
    static bool isConnected(const QList<ConnectionKind> &kinds)
    {
        return !kinds.contains(ConnectionKind::none);
    }

Q_SIGNALS:
    // The connection kinds changed; a list equal to the one reported last is not reported again.
    void connectivityChanged(const QList<ConnectionKind> &kinds);

protected:
    // Emits connectivityChanged unless `kinds` equals the list reported last.
    void reportConnectivity(const QList<ConnectionKind> &kinds);

private:
    std::optional<QList<ConnectionKind>> m_lastReported;
};

} // namespace velmo
