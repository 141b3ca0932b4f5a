#include "core/services/api_health_reachability.h"

#include "core/async/time_limit.h"

namespace velmo {

QCoro::Task<bool> ApiHealthReachability::isReachable()
{
    try {
        const std::optional<json::Value> answer = co_await withTimeLimit(
            m_client.clock(), m_limit,
            m_client.getRaw<json::Value>(QStringLiteral("/health"), [](const json::Value &value) { return value; }));
        co_return answer.has_value();
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace velmo
