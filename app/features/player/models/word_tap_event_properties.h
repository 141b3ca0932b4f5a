#pragma once

// The properties of the word-tap analytics events, in their key order: "previous_mode" (only for
// a change), "mode", and "content_language" when the trimmed language is not empty.

#include "core/json/json.h"
#include "features/player/models/learning_config_enums.h"

#include <QString>
#include <optional>

namespace velmo {

json::Object wordTapEventProperties(WordTapMode mode, std::optional<WordTapMode> previousMode,
                                    const QString &contentLanguage);

} // namespace velmo
