#pragma once

// Which highlight modes a sentence's language allows, the mode the renderer falls back to, and
// the entries of the settings menu's highlight-mode list. Khmer word timings are often cut at
// places the text does not break; such a sentence falls back to highlighting the whole sentence.

#include "features/player/models/learning_config_enums.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <optional>

namespace velmo {

// Why a menu entry is disabled: the mode needs the phrase annotations switched off, or the
// sentence has no usable word timing.
enum class SubtitleHighlightModeUnavailableReason { semanticAnnotations, wordTimeline };

struct SubtitleHighlightModeMenuEntry
{
    SentenceHighlightMode mode = SentenceHighlightMode::focus;
    std::optional<SubtitleHighlightModeUnavailableReason> unavailableReason;

    bool operator==(const SubtitleHighlightModeMenuEntry &) const = default;
};

size_t qHash(const SubtitleHighlightModeMenuEntry &entry, size_t seed = 0) noexcept;

struct SubtitleHighlightModeMenu
{
    SentenceHighlightMode effectiveMode = SentenceHighlightMode::focus;
    QList<SubtitleHighlightModeMenuEntry> options;
    // The Khmer fallback to sentence highlighting is in force.
    bool sentenceOnly = false;

    bool operator==(const SubtitleHighlightModeMenu &) const = default;
};

size_t qHash(const SubtitleHighlightModeMenu &menu, size_t seed = 0) noexcept;

// focus; chunkFocus for content that supports it (Japanese); color and sentence unless chunk
// focus is supported and the phrase annotations are shown.
QList<SentenceHighlightMode> availableSubtitleHighlightModes(bool chunkFocusSupported,
                                                             bool showChunk);

// The stored mode when allowed, else focus. The stored mode itself is kept.
SentenceHighlightMode effectiveSentenceHighlightMode(SentenceHighlightMode stored,
                                                     bool chunkFocusSupported, bool showChunk);

// True when the sentence has words, none with an end at or before its begin (or a time that is
// not a finite number), its words spell the sentence text apart from white space, punctuation
// and symbols, and every word starts and ends on a grapheme boundary of the text, in order.
bool hasUsableKhmerWordTimeline(const Sentence &sentence);

SubtitleHighlightModeMenu resolveSubtitleHighlightModeMenu(bool chunkFocusSupported, bool isKhmer,
                                                           SentenceHighlightMode mode,
                                                           std::optional<int> sentenceIndex,
                                                           const QList<Sentence> &sentences,
                                                           bool showChunk);

} // namespace velmo
