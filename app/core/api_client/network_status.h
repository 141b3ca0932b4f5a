#pragma once

// The signal that the application server is unreachable: the API client reports every request
// that failed with a connection error or a connection time-out, and the application
// configuration holder listens and verifies. A report reaches the listeners connected at that
// moment; one made without listeners is lost.

#include <QObject>

namespace velmo {

class NetworkStatus : public QObject
{
    Q_OBJECT

public:
    // The one instance, created on first use and kept for the process.
    static NetworkStatus &instance();
    static void reportApiUnreachable();

Q_SIGNALS:
    void apiUnreachable();

private:
    NetworkStatus() = default;
};

} // namespace velmo
