#pragma once

// The platform side of the clip audio player (short sounds, word and sentence speech): it keeps
// the native players, each under the id the player side gave it. The process has one, installed
// at start-up before any clip player exists.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace velmo {

// One native player of the platform side.
class ClipAudioPlayer
{
public:
    virtual ~ClipAudioPlayer() = default;
};

class ClipAudioPlatform
{
public:
    virtual ~ClipAudioPlatform() = default;
    // The ids of the players that exist, in ascending order.
    virtual QStringList playerIds() const = 0;

    // The installed platform side, or null before start-up installed one.
    static ClipAudioPlatform *instance();
    // Replaces the installed platform side (null removes it).
    static void setInstance(std::unique_ptr<ClipAudioPlatform> platform);
};

// The application's own platform side: a table of players keyed by player id, empty at first.
class AppClipAudioPlatform final : public ClipAudioPlatform
{
public:
    QStringList playerIds() const override;

private:
    std::map<QString, std::unique_ptr<ClipAudioPlayer>> m_players;
};

// Installs a new AppClipAudioPlatform as the clip player's platform side.
void registerWindowsJustAudioErrors();

} // namespace velmo
