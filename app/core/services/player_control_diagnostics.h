#pragma once

// The player-control diagnostics: events of the player's controls, queued for the bound account
// until they are sent. Start-up binds them to the signed-in account.

#include <QList>
#include <QString>

#include <optional>

namespace velmo {

struct PlayerControlEvent
{
    QString name;
    QString detail;
};

class PlayerControlDiagnostics
{
public:
    // Another account (or none) than the bound one becomes the bound one, raises the generation
    // and drops the queued events; the bound one changes nothing.
    void bindUser(std::optional<QString> userId);

    // Queues an event for the bound account.
    void enqueue(PlayerControlEvent event);

    const std::optional<QString> &boundUserId() const { return m_userId; }
    quint64 generation() const { return m_generation; }
    const QList<PlayerControlEvent> &queuedEvents() const { return m_queued; }

private:
    std::optional<QString> m_userId;
    quint64 m_generation = 0;
    QList<PlayerControlEvent> m_queued;
};

} // namespace velmo
