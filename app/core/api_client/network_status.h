#pragma once

// The signal that the application server is unreachable: the API client reports every request
// that failed with a connection error or a connection time-out, and the application
// configuration holder listens and verifies. A report reaches the listeners connected at that
// moment; one made without listeners is lost. The application root owns the one instance and
// hands it to the client and to the listeners.

#include <QObject>

namespace velmo {

class NetworkStatus : public QObject
{
    Q_OBJECT

public:
    NetworkStatus() = default;

    void reportApiUnreachable() { Q_EMIT apiUnreachable(); }

Q_SIGNALS:
    void apiUnreachable();
};

} // namespace velmo
