#include "core/services/clip_audio_platform.h"

namespace velmo {

namespace {

std::unique_ptr<ClipAudioPlatform> &installedPlatform()
{
    static std::unique_ptr<ClipAudioPlatform> platform;
    return platform;
}

} // namespace

ClipAudioPlatform *ClipAudioPlatform::instance()
{
    return installedPlatform().get();
}

void ClipAudioPlatform::setInstance(std::unique_ptr<ClipAudioPlatform> platform)
{
    installedPlatform() = std::move(platform);
}

QStringList AppClipAudioPlatform::playerIds() const
{
    QStringList ids;
    for (const auto &[id, player] : m_players)
        ids.append(id);
    return ids;
}

void registerWindowsJustAudioErrors()
{
    ClipAudioPlatform::setInstance(std::make_unique<AppClipAudioPlatform>());
}

} // namespace velmo
