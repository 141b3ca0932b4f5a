#include "core/services/api_health_reachability.h"

#include "core/async/time_limit.h"

namespace velmo {

namespace {

json::Value keepAnswer(const json::Value &value)
{
    return value;
}

QCoro::Task<bool> answersInTime(QCoro::Task<json::Value> request, Clock &clock,
                                std::chrono::milliseconds limit)
{
    try {
        const std::optional<json::Value> answer =
            co_await withTimeLimit(clock, limit, std::move(request));
        co_return answer.has_value();
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace

QCoro::Task<bool> ApiHealthReachability::isReachable()
{
    return m_probes.run(std::monostate(), [this] {
        return answersInTime(m_client.getRaw<json::Value>(QStringLiteral("/health"), &keepAnswer),
                             m_client.clock(), m_limit);
    });
}

} // namespace velmo
