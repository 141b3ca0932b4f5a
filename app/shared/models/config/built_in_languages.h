#pragma once

// The language lists the application ships with, in force until the server's lists arrive: the
// 36 learnable languages and the 7 languages the upload configuration offers.

#include "shared/models/config/language_config.h"

#include <QList>

namespace velmo {

// The learnable languages, from "zh" to "sv"; none carries TTS, dialect or speech-evaluation
// facts.
const QList<LanguageConfig> &builtInLanguageConfigs();

// "zh", "en", "ja", "ko", "de", "fr", "ru" with their Chinese names, without English names.
const QList<LanguageSelectConfig> &builtInLanguageSelectConfigs();

} // namespace velmo
