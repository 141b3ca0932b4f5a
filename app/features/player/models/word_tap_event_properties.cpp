#include "features/player/models/word_tap_event_properties.h"

namespace velmo {

json::Object wordTapEventProperties(WordTapMode mode, std::optional<WordTapMode> previousMode,
                                    const QString &contentLanguage)
{
    json::Object properties;
    if (previousMode)
        properties["previous_mode"] = json::fromQString(wordTapModeCodec().encode(*previousMode));
    properties["mode"] = json::fromQString(wordTapModeCodec().encode(mode));
    const QString language = contentLanguage.trimmed();
    if (!language.isEmpty())
        properties["content_language"] = json::fromQString(language);
    return properties;
}

} // namespace velmo
