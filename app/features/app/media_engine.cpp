#include "features/app/media_engine.h"

#include "core/player/engine/mpv_player.h"

#include <stdexcept>
#include <string>

namespace velmo {

void initializeMediaEngine()
{
    try {
        MpvPlayerOptions options;
        options.audioOutput = QStringLiteral("null");
        options.videoOutput = false;
        MpvPlayer engine(options);
        engine.dispose();
    } catch (const MpvError &error) {
        throw std::runtime_error(std::string("the media engine cannot start: ") + error.what());
    }
}

} // namespace velmo
