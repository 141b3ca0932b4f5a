#pragma once

// Whether the application server can be reached at all: GET "/health" answered within the time
// limit. The request goes on in the background after the limit; its late answer is dropped.
// Callers asking while a probe runs share its answer.

#include "core/api_client/api_client.h"
#include "core/async/request_merger.h"

#include <chrono>
#include <variant>

#include <qcoro/qcorotask.h>

namespace velmo {

class ApiHealthReachability
{
public:
    explicit ApiHealthReachability(ApiClient &client,
                                   std::chrono::milliseconds limit = std::chrono::seconds(4))
        : m_client(client)
        , m_limit(limit)
    {}

    // True when an answer arrived in time; false on any failure or after the limit. Logs nothing.
    QCoro::Task<bool> isReachable();

private:
    ApiClient &m_client;
    std::chrono::milliseconds m_limit;
    RequestMerger<std::monostate, bool> m_probes;
};

} // namespace velmo
