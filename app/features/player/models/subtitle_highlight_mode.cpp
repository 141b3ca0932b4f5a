#include "features/player/models/subtitle_highlight_mode.h"

#include "core/utils/record_hash.h"

#include <QRegularExpression>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace velmo {

namespace {

// White space runs and every punctuation or symbol character, Unicode-aware.
QString withoutSpacesAndMarks(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression marks(QStringLiteral("[\\p{P}\\p{S}]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.remove(spaces);
    out.remove(marks);
    return out;
}

// Offsets (UTF-16) at which a user-perceived character ends, 0 and the length included.
std::vector<bool> graphemeBoundaries(const QString &text)
{
    std::vector<bool> boundaries(static_cast<size_t>(text.size()) + 1, false);
    boundaries.front() = true;
    boundaries.back() = true;
    // One iterator per thread: creating one is costly and an iterator is not shared safely.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) {
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            iterator.reset();
            return boundaries;
        }
    }
    const icu::UnicodeString unicode(reinterpret_cast<const UChar *>(text.utf16()),
                                     static_cast<int32_t>(text.size()));
    iterator->setText(unicode);
    for (int32_t offset = iterator->first(); offset != icu::BreakIterator::DONE;
         offset = iterator->next()) {
        if (offset >= 0 && offset <= text.size())
            boundaries[static_cast<size_t>(offset)] = true;
    }
    return boundaries;
}

} // namespace

VELMO_RECORD_HASH(SubtitleHighlightModeMenuEntry)
VELMO_RECORD_HASH(SubtitleHighlightModeMenu)

QList<SentenceHighlightMode> availableSubtitleHighlightModes(bool chunkFocusSupported,
                                                             bool showChunk)
{
    QList<SentenceHighlightMode> modes{SentenceHighlightMode::focus};
    if (chunkFocusSupported)
        modes.append(SentenceHighlightMode::chunkFocus);
    if (!chunkFocusSupported || !showChunk) {
        modes.append(SentenceHighlightMode::color);
        modes.append(SentenceHighlightMode::sentence);
    }
    return modes;
}

SentenceHighlightMode effectiveSentenceHighlightMode(SentenceHighlightMode stored,
                                                     bool chunkFocusSupported, bool showChunk)
{
    return availableSubtitleHighlightModes(chunkFocusSupported, showChunk).contains(stored)
               ? stored
               : SentenceHighlightMode::focus;
}

bool hasUsableKhmerWordTimeline(const Sentence &sentence)
{
    if (sentence.words.isEmpty())
        return false;
    for (const Word &word : sentence.words) {
        if (!std::isfinite(word.beginTime) || !std::isfinite(word.endTime) ||
            word.endTime <= word.beginTime)
            return false;
    }
    QString spelled;
    for (const Word &word : sentence.words) {
        spelled += word.text;
        spelled += word.punctuation;
    }
    if (withoutSpacesAndMarks(sentence.text) != withoutSpacesAndMarks(spelled))
        return false;

    const std::vector<bool> boundaries = graphemeBoundaries(sentence.text);
    qsizetype cursor = 0;
    for (const Word &word : sentence.words) {
        const qsizetype start = sentence.text.indexOf(word.text, cursor);
        if (start < 0)
            return false;
        const qsizetype end = start + word.text.size();
        if (!boundaries[static_cast<size_t>(start)] || !boundaries[static_cast<size_t>(end)])
            return false;
        cursor = end;
    }
    return true;
}

SubtitleHighlightModeMenu resolveSubtitleHighlightModeMenu(bool chunkFocusSupported, bool isKhmer,
                                                           SentenceHighlightMode mode,
                                                           std::optional<int> sentenceIndex,
                                                           const QList<Sentence> &sentences,
                                                           bool showChunk)
{
    using Mode = SentenceHighlightMode;
    using Reason = SubtitleHighlightModeUnavailableReason;
    const QList<Mode> allowed = availableSubtitleHighlightModes(chunkFocusSupported, showChunk);

    bool sentenceOnly = false;
    if (isKhmer && !sentences.isEmpty()) {
        const qsizetype index =
            std::clamp<qsizetype>(sentenceIndex.value_or(0), 0, sentences.size() - 1);
        sentenceOnly = !hasUsableKhmerWordTimeline(sentences.at(index));
    }

    SubtitleHighlightModeMenu menu;
    menu.sentenceOnly = sentenceOnly;
    menu.effectiveMode = sentenceOnly             ? Mode::sentence
                         : allowed.contains(mode) ? mode
                                                  : Mode::focus;
    QList<Mode> entries{Mode::focus};
    if (chunkFocusSupported)
        entries.append(Mode::chunkFocus);
    entries.append(Mode::color);
    entries.append(Mode::sentence);
    for (const Mode entry : entries) {
        SubtitleHighlightModeMenuEntry item{entry, std::nullopt};
        if (sentenceOnly && entry != Mode::sentence)
            item.unavailableReason = Reason::wordTimeline;
        else if (!allowed.contains(entry))
            item.unavailableReason = Reason::semanticAnnotations;
        menu.options.append(item);
    }
    return menu;
}

} // namespace velmo
