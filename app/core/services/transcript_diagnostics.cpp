#include "core/services/transcript_diagnostics.h"

namespace velmo {

void TranscriptDiagnosticsService::bindUser(std::optional<QString> userId)
{
    if (userId != m_userId) {
        m_userId = std::move(userId);
        ++m_generation;
    }
    ++m_queuedPasses;
}

void TranscriptDiagnosticsService::retry()
{
    ++m_queuedPasses;
}

} // namespace velmo
