#include "core/api_client/network_status.h"

namespace velmo {

NetworkStatus &NetworkStatus::instance()
{
    static NetworkStatus *status = new NetworkStatus;
    return *status;
}

void NetworkStatus::reportApiUnreachable()
{
    Q_EMIT instance().apiUnreachable();
}

} // namespace velmo
