#include "features/player/models/learning_config_enums.h"

namespace velmo {

const json::EnumCodec<PlayLoopMode> &playLoopModeCodec()
{
    using M = PlayLoopMode;
    static const json::EnumCodec<M> codec(
        "PlayLoopMode", {
                            {M::none, "none", "none"},
                            {M::singleSentence, "singleSentence", "singleSentence"},
                            {M::abLoop, "abLoop", "abLoop"},
                            {M::segment, "segment", "segment"},
                            {M::full, "full", "full"},
                        });
    return codec;
}

const json::EnumCodec<LearningConfigSubtitleDisplayMode> &subtitleDisplayModeCodec()
{
    using M = LearningConfigSubtitleDisplayMode;
    static const json::EnumCodec<M> codec("LearningConfigSubtitleDisplayMode",
                                          {
                                              {M::none, "none", "none"},
                                              {M::show, "show", "show"},
                                              {M::clickToShow, "clickToShow", "clickToShow"},
                                          });
    return codec;
}

const json::EnumCodec<LearningConfigTranslateDisplayMode> &translateDisplayModeCodec()
{
    using M = LearningConfigTranslateDisplayMode;
    static const json::EnumCodec<M> codec("LearningConfigTranslateDisplayMode",
                                          {
                                              {M::none, "none", "none"},
                                              {M::show, "show", "show"},
                                              {M::clickToShow, "clickToShow", "clickToShow"},
                                          });
    return codec;
}

const json::EnumCodec<PlayerProgressBarDisplayMode> &playerProgressBarDisplayModeCodec()
{
    using M = PlayerProgressBarDisplayMode;
    static const json::EnumCodec<M> codec("PlayerProgressBarDisplayMode",
                                          {
                                              {M::full, "full", "full"},
                                              {M::none, "none", "none"},
                                          });
    return codec;
}

const json::EnumCodec<SentenceHighlightMode> &sentenceHighlightModeCodec()
{
    using M = SentenceHighlightMode;
    static const json::EnumCodec<M> codec("SentenceHighlightMode",
                                          {
                                              {M::color, "color", "color"},
                                              {M::focus, "focus", "focus"},
                                              {M::chunkFocus, "chunkFocus", "chunkFocus"},
                                              {M::sentence, "sentence", "sentence"},
                                          });
    return codec;
}

const json::EnumCodec<WordTapMode> &wordTapModeCodec()
{
    using M = WordTapMode;
    static const json::EnumCodec<M> codec("WordTapMode",
                                          {
                                              {M::standard, "standard", "standard"},
                                              {M::selection, "selection", "selection"},
                                          });
    return codec;
}

const json::EnumCodec<EnglishPhoneticType> &englishPhoneticTypeCodec()
{
    using M = EnglishPhoneticType;
    static const json::EnumCodec<M> codec("EnglishPhoneticType", {
                                                                     {M::us, "us", "us"},
                                                                     {M::uk, "uk", "uk"},
                                                                 });
    return codec;
}

} // namespace velmo
