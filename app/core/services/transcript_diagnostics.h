#pragma once

// The transcript diagnostics: snapshots of each transcript's preparation phases, stored per
// account and sent to the server. Start-up binds them to the signed-in account; the server's
// return asks them to retry what is pending.

#include <QString>

#include <optional>

namespace velmo {

class TranscriptDiagnostics
{
public:
    virtual ~TranscriptDiagnostics() = default;
    // Binds the diagnostics to an account (none: nobody signed in). Another account ends the
    // work of the old identity; in every case a pass over the stored diagnostics of the bound
    // account is queued.
    virtual void bindUser(std::optional<QString> userId) = 0;
    // Returns at once; queues a pass that sends the pending diagnostics.
    virtual void retry() = 0;
};

// The diagnostics without the uploads yet: they keep the bound identity, its generation (which
// goes up whenever the identity changes, ending the old identity's work) and the passes asked
// for.
class TranscriptDiagnosticsService final : public TranscriptDiagnostics
{
public:
    void bindUser(std::optional<QString> userId) override;
    void retry() override;

    const std::optional<QString> &boundUserId() const { return m_userId; }
    quint64 generation() const { return m_generation; }
    int queuedPasses() const { return m_queuedPasses; }

private:
    std::optional<QString> m_userId;
    quint64 m_generation = 0;
    int m_queuedPasses = 0;
};

} // namespace velmo
