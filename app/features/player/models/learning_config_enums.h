#pragma once

// The enumerations of the learning configuration record. Each value's name is also its stored
// and transmitted form; a missing or unknown name reads as the type's default.

#include "core/json/json_reader.h"

namespace velmo {

enum class PlayLoopMode { none, singleSentence, abLoop, segment, full };
enum class LearningConfigSubtitleDisplayMode { none, show, clickToShow };
enum class LearningConfigTranslateDisplayMode { none, show, clickToShow };
enum class PlayerProgressBarDisplayMode { full, none };
enum class SentenceHighlightMode { color, focus, chunkFocus, sentence };
enum class WordTapMode { standard, selection };
enum class EnglishPhoneticType { us, uk };

const json::EnumCodec<PlayLoopMode> &playLoopModeCodec();
const json::EnumCodec<LearningConfigSubtitleDisplayMode> &subtitleDisplayModeCodec();
const json::EnumCodec<LearningConfigTranslateDisplayMode> &translateDisplayModeCodec();
const json::EnumCodec<PlayerProgressBarDisplayMode> &playerProgressBarDisplayModeCodec();
const json::EnumCodec<SentenceHighlightMode> &sentenceHighlightModeCodec();
const json::EnumCodec<WordTapMode> &wordTapModeCodec();
const json::EnumCodec<EnglishPhoneticType> &englishPhoneticTypeCodec();

} // namespace velmo
