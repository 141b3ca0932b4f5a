#include "core/services/player_control_diagnostics.h"

namespace velmo {

void PlayerControlDiagnostics::bindUser(std::optional<QString> userId)
{
    if (userId == m_userId)
        return;
    m_userId = std::move(userId);
    ++m_generation;
    m_queued.clear();
}

void PlayerControlDiagnostics::enqueue(PlayerControlEvent event)
{
    m_queued.append(std::move(event));
}

} // namespace velmo
