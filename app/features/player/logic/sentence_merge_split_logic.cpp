#include "features/player/logic/sentence_merge_split_logic.h"

#include "core/utils/record_hash.h"
#include "core/utils/white_space.h"

#include <QRegularExpression>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace velmo {

VELMO_RECORD_HASH(EditableSentence)
VELMO_RECORD_HASH(RemoveSentenceResult)
VELMO_RECORD_HASH(MergeResult)

namespace {

bool endsWithWhiteSpace(const QString &text)
{
    return !text.isEmpty() && isWhiteSpace(text.back());
}

// The white space at the end (or start) of a text.
QString trailingWhiteSpace(const QString &text)
{
    qsizetype begin = text.size();
    while (begin > 0 && isWhiteSpace(text.at(begin - 1)))
        --begin;
    return text.mid(begin);
}

QString leadingWhiteSpace(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && isWhiteSpace(text.at(end)))
        ++end;
    return text.left(end);
}

QString withoutTrailingWhiteSpace(const QString &text)
{
    return text.left(text.size() - trailingWhiteSpace(text).size());
}

// A word the editing functions make: text, times and punctuation only.
Word editedWord(QString text, double beginTime, double endTime, QString punctuation)
{
    Word word;
    word.text = std::move(text);
    word.beginTime = beginTime;
    word.endTime = endTime;
    word.punctuation = std::move(punctuation);
    return word;
}

bool isEditIndex(qsizetype index, qsizetype size)
{
    return index >= 0 && index < size;
}

// The end offsets of the grapheme clusters of a text, in UTF-16 code units, in order.
QList<qsizetype> graphemeEnds(const QString &text)
{
    QList<qsizetype> ends;
    if (text.isEmpty())
        return ends;
    // One iterator per thread: creating one is costly and an iterator is not shared safely.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) {
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            iterator.reset();
    }
    if (!iterator) {
        // Without ICU's rules, whole code points at least.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                text.at(i + 1).isLowSurrogate())
                ++i;
            ends.append(i + 1);
        }
        return ends;
    }
    const icu::UnicodeString unicode(reinterpret_cast<const UChar *>(text.utf16()),
                                     static_cast<int32_t>(text.size()));
    iterator->setText(unicode);
    for (int32_t offset = iterator->next(); offset != icu::BreakIterator::DONE;
         offset = iterator->next()) {
        if (offset > 0 && offset <= text.size())
            ends.append(offset);
    }
    return ends;
}

// Runs of white space in the Unicode sense.
QStringList whiteSpaceTokens(const QString &text)
{
    QStringList tokens;
    QString current;
    for (QChar character : text) {
        if (isWhiteSpace(character)) {
            if (!current.isEmpty())
                tokens.append(current);
            current.clear();
        } else {
            current.append(character);
        }
    }
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

const QRegularExpression &trailingPunctuationPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(.+?)([.,!?;:\uFF0C\u3002\uFF01\uFF1F\uFF1B\uFF1A\u3001\u2026]+)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// The merged text of words i-1 and i: the stretch of the sentence text they were found in, else
// the two texts joined with the first word's punctuation.
QString mergedWordText(const EditableSentence &sentence, int wordIndex)
{
    const Word &left = sentence.words.at(wordIndex - 1);
    const Word &right = sentence.words.at(wordIndex);
    qsizetype from = 0;
    qsizetype leftStart = -1;
    qsizetype rightEnd = -1;
    bool found = true;
    for (int i = 0; i <= wordIndex; ++i) {
        const QString needle = sentence.words.at(i).trimText();
        if (needle.isEmpty()) {
            found = false;
            break;
        }
        const qsizetype at = sentence.text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0) {
            found = false;
            break;
        }
        if (i == wordIndex - 1)
            leftStart = at;
        from = at + needle.size();
        if (i == wordIndex)
            rightEnd = from;
    }
    if (found && leftStart >= 0 && rightEnd >= leftStart)
        return sentence.text.mid(leftStart, rightEnd - leftStart);
    QString joined = left.trimText() + left.punctuation;
    if (sentence.joinsWordsWithSpace && !endsWithWhiteSpace(left.punctuation))
        joined += QLatin1Char(' ');
    return joined + right.trimText();
}

} // namespace

EditableSentence EditableSentence::fromSentence(const Sentence &sentence, bool joinsWordsWithSpace)
{
    EditableSentence record;
    record.id = sentence.id;
    record.sentenceId = sentence.sentenceId;
    record.text = sentence.text;
    record.words = sentence.words;
    record.beginTime = sentence.beginTime;
    record.endTime = sentence.endTime;
    record.speakerId = sentence.speakerId;
    record.isNew = false;
    record.joinsWordsWithSpace = joinsWordsWithSpace;
    return record;
}

void EditableSentence::rebuildText()
{
    QString out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0 && joinsWordsWithSpace && !endsWithWhiteSpace(words.at(i - 1).punctuation))
            out += QLatin1Char(' ');
        const QString wordText = words.at(i).trimText();
        const QString &punctuation = words.at(i).punctuation;
        if (wordText.isEmpty() && punctuation.isEmpty())
            continue;
        out += wordText;
        out += punctuation;
    }
    text = trimWhiteSpace(out);
}

bool languageJoinsWordsWithSpace(const std::optional<QString> &languageCode)
{
    if (!languageCode)
        return true;
    const QString code = trimWhiteSpace(*languageCode).toLower();
    if (code.isEmpty())
        return true;
    static const QRegularExpression separator(QStringLiteral("[-_]"));
    const QString base = code.split(separator).constFirst();
    static const QStringList withoutSpaces{
        QStringLiteral("ja"), QStringLiteral("zh"), QStringLiteral("yue"), QStringLiteral("th"),
        QStringLiteral("lo"), QStringLiteral("km"), QStringLiteral("my")};
    return !withoutSpaces.contains(base);
}

QList<qsizetype> wordSplitOffsets(const QString &trimmedText)
{
    QList<qsizetype> offsets;
    for (qsizetype end : graphemeEnds(trimmedText)) {
        if (end >= trimmedText.size())
            continue;
        if (isBlank(trimmedText.left(end)) || isBlank(trimmedText.mid(end)))
            continue;
        offsets.append(end);
    }
    return offsets;
}

std::optional<QList<EditableSentence>> splitWordAt(const QList<EditableSentence> &sentences,
                                                   int sentenceIndex, int wordIndex,
                                                   qsizetype offset)
{
    if (!isEditIndex(sentenceIndex, sentences.size()))
        return std::nullopt;
    const EditableSentence &source = sentences.at(sentenceIndex);
    if (!isEditIndex(wordIndex, source.words.size()))
        return std::nullopt;
    const Word &word = source.words.at(wordIndex);
    const QString trimmed = word.trimText();
    if (!wordSplitOffsets(trimmed).contains(offset))
        return std::nullopt;
    const QString before = trimmed.left(offset);
    const QString after = trimmed.mid(offset);
    Word left = editedWord(trimWhiteSpace(before), word.beginTime, word.endTime,
                           trailingWhiteSpace(before) + leadingWhiteSpace(after));
    Word right = editedWord(trimWhiteSpace(after), word.beginTime, word.endTime, word.punctuation);

    QList<EditableSentence> next = sentences;
    EditableSentence &changed = next[sentenceIndex];
    changed.words.replace(wordIndex, std::move(left));
    changed.words.insert(wordIndex + 1, std::move(right));
    return next;
}

std::optional<QList<EditableSentence>> mergeWordsAt(const QList<EditableSentence> &sentences,
                                                    int sentenceIndex, int wordIndex)
{
    if (!isEditIndex(sentenceIndex, sentences.size()))
        return std::nullopt;
    const EditableSentence &source = sentences.at(sentenceIndex);
    if (wordIndex < 1 || wordIndex >= source.words.size())
        return std::nullopt;
    const Word &left = source.words.at(wordIndex - 1);
    const Word &right = source.words.at(wordIndex);
    Word merged =
        editedWord(mergedWordText(source, wordIndex), std::min(left.beginTime, right.beginTime),
                   std::max(left.endTime, right.endTime), right.punctuation);

    QList<EditableSentence> next = sentences;
    EditableSentence &changed = next[sentenceIndex];
    changed.words.replace(wordIndex - 1, std::move(merged));
    changed.words.removeAt(wordIndex);
    return next;
}

std::optional<QList<EditableSentence>> splitAtWord(const QList<EditableSentence> &sentences,
                                                   int sentenceIndex, int wordIndex)
{
    if (!isEditIndex(sentenceIndex, sentences.size()))
        return std::nullopt;
    const EditableSentence &source = sentences.at(sentenceIndex);
    if (wordIndex < 1 || wordIndex >= source.words.size())
        return std::nullopt;

    EditableSentence first = source.copy();
    first.words = source.words.mid(0, wordIndex);
    first.endTime = first.words.constLast().endTime;
    first.rebuildText();

    EditableSentence second = source.copy();
    second.id.reset();
    second.sentenceId.reset();
    second.words = source.words.mid(wordIndex);
    second.beginTime = second.words.constFirst().beginTime;
    second.endTime = source.endTime;
    second.isNew = true;
    second.rebuildText();

    QList<EditableSentence> next = sentences;
    next.replace(sentenceIndex, std::move(first));
    next.insert(sentenceIndex + 1, std::move(second));
    return next;
}

std::optional<MergeResult> mergeSentences(const QList<EditableSentence> &sentences, int index)
{
    if (index < 0 || index >= sentences.size() - 1)
        return std::nullopt;
    const EditableSentence &second = sentences.at(index + 1);
    qint64 largestChunk = -1;
    for (const Word &word : sentences.at(index).words)
        largestChunk = std::max(largestChunk, word.chunkId.value_or(-1));
    QList<Word> appended = second.words;
    if (largestChunk >= 0) {
        for (Word &word : appended) {
            if (word.chunkId)
                word.chunkId = *word.chunkId + largestChunk + 1;
        }
    }

    QList<EditableSentence> next = sentences;
    EditableSentence &first = next[index];
    first.words.append(appended);
    first.endTime = second.endTime;
    first.rebuildText();
    const std::optional<qint64> removedId = second.id;
    next.removeAt(index + 1);
    return MergeResult{std::move(next), removedId};
}

std::optional<RemoveSentenceResult> removeSentenceAt(const QList<EditableSentence> &sentences,
                                                     int index)
{
    if (!isEditIndex(index, sentences.size()))
        return std::nullopt;
    QList<EditableSentence> next = sentences;
    const std::optional<qint64> removedId = next.at(index).id;
    next.removeAt(index);
    return RemoveSentenceResult{std::move(next), removedId};
}

std::optional<QList<EditableSentence>> insertSentenceAt(const QList<EditableSentence> &sentences,
                                                        int anchorIndex,
                                                        InsertSentencePosition position,
                                                        const EditableSentence &sentence)
{
    if (!isEditIndex(anchorIndex, sentences.size()))
        return std::nullopt;
    const QString text = trimWhiteSpace(sentence.text);
    if (text.isEmpty() || sentence.words.isEmpty() || !(sentence.endTime > sentence.beginTime))
        return std::nullopt;
    EditableSentence inserted;
    inserted.text = text;
    inserted.words = sentence.words;
    inserted.beginTime = sentence.beginTime;
    inserted.endTime = sentence.endTime;
    inserted.speakerId = sentence.speakerId;
    inserted.joinsWordsWithSpace = sentence.joinsWordsWithSpace;
    inserted.isNew = true;
    inserted.rebuildText();

    QList<EditableSentence> next = sentences;
    next.insert(position == InsertSentencePosition::above ? anchorIndex : anchorIndex + 1,
                std::move(inserted));
    return next;
}

QList<Word> parseWordsFromText(const QString &text, double beginTime, double endTime)
{
    QList<Word> words;
    const QString trimmed = trimWhiteSpace(text);
    if (trimmed.isEmpty() || !(endTime > beginTime))
        return words;
    const QStringList tokens = whiteSpaceTokens(trimmed);
    if (tokens.isEmpty())
        return words;
    const double step = (endTime - beginTime) / static_cast<double>(tokens.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const double wordBegin = beginTime + step * static_cast<double>(i);
        const double wordEnd =
            i + 1 == tokens.size() ? endTime : beginTime + step * static_cast<double>(i + 1);
        const QRegularExpressionMatch match = trailingPunctuationPattern().match(tokens.at(i));
        if (match.hasMatch()) {
            words.append(editedWord(trimWhiteSpace(match.captured(1)), wordBegin, wordEnd,
                                    match.captured(2)));
        } else {
            words.append(editedWord(tokens.at(i), wordBegin, wordEnd, QString()));
        }
    }
    return words;
}

std::optional<QList<EditableSentence>> insertWordAt(const QList<EditableSentence> &sentences,
                                                    int sentenceIndex, const Word &word,
                                                    int wordIndex)
{
    if (!isEditIndex(sentenceIndex, sentences.size()))
        return std::nullopt;
    const EditableSentence &source = sentences.at(sentenceIndex);
    if (wordIndex < 0 || wordIndex > source.words.size())
        return std::nullopt;
    if (word.trimText().isEmpty() || !(word.endTime > word.beginTime))
        return std::nullopt;
    Word inserted = word;
    inserted.text = word.trimText();

    QList<EditableSentence> next = sentences;
    EditableSentence &changed = next[sentenceIndex];
    changed.words.insert(wordIndex, std::move(inserted));
    changed.beginTime = changed.words.constFirst().beginTime;
    changed.endTime = changed.words.constLast().endTime;
    changed.rebuildText();
    return next;
}

std::optional<QList<EditableSentence>> updateWordAt(const QList<EditableSentence> &sentences,
                                                    int sentenceIndex, const Word &word,
                                                    int wordIndex)
{
    if (!isEditIndex(sentenceIndex, sentences.size()))
        return std::nullopt;
    const EditableSentence &source = sentences.at(sentenceIndex);
    if (!isEditIndex(wordIndex, source.words.size()) || word.trimText().isEmpty())
        return std::nullopt;
    Word updated = word;
    const QString keptSpace = trailingWhiteSpace(source.words.at(wordIndex).punctuation);
    if (!keptSpace.isEmpty())
        updated.punctuation = withoutTrailingWhiteSpace(word.punctuation) + keptSpace;

    QList<EditableSentence> next = sentences;
    EditableSentence &changed = next[sentenceIndex];
    changed.words.replace(wordIndex, std::move(updated));
    changed.rebuildText();
    return next;
}

QList<EditableSentence> sortEditableSentencesByTime(const QList<EditableSentence> &sentences)
{
    QList<EditableSentence> sorted = sentences;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const EditableSentence &a, const EditableSentence &b) {
                         return a.beginTime < b.beginTime;
                     });
    return sorted;
}

EditTimeRange defaultSentenceInsertionTime(int anchorIndex, std::optional<double> currentPositionMs,
                                           InsertSentencePosition position,
                                           const QList<EditableSentence> &sentences)
{
    if (!isEditIndex(anchorIndex, sentences.size()))
        return {0, 1000};
    const EditableSentence *previous = nullptr;
    const EditableSentence *following = nullptr;
    if (position == InsertSentencePosition::below) {
        previous = &sentences.at(anchorIndex);
        if (anchorIndex + 1 < sentences.size())
            following = &sentences.at(anchorIndex + 1);
    } else {
        if (anchorIndex > 0)
            previous = &sentences.at(anchorIndex - 1);
        following = &sentences.at(anchorIndex);
    }
    std::optional<double> p = previous ? std::optional(previous->beginTime) : std::nullopt;
    std::optional<double> n = following ? std::optional(following->beginTime) : std::nullopt;
    if (p && n && !(*n > *p))
        n.reset();

    double start = 0;
    const bool positionFits = currentPositionMs && *currentPositionMs >= 0 &&
                              (!p || *currentPositionMs > *p) && (!n || *currentPositionMs < *n);
    if (positionFits) {
        start = *currentPositionMs;
    } else if (p && n) {
        const double previousEnd = previous->endTime;
        start = previousEnd > *p && previousEnd < *n ? previousEnd : (*p + *n) / 2;
    } else if (n) {
        start = *n >= 1000 ? *n - 1000 : *n / 2;
    } else if (p) {
        start = previous->endTime > *p ? previous->endTime : *p + 1000;
    }
    const double end = n && *n < start + 1000 && *n - start >= 300 ? *n : start + 1000;
    return {start, end};
}

EditTimeRange defaultWordInsertionTime(const EditableSentence &sentence, int wordIndex)
{
    const QList<Word> &words = sentence.words;
    if (words.isEmpty()) {
        if (sentence.endTime > sentence.beginTime)
            return {sentence.beginTime, sentence.endTime};
        return {sentence.beginTime, sentence.beginTime + 300};
    }
    if (wordIndex <= 0) {
        const double firstBegin = words.constFirst().beginTime;
        const double start = firstBegin >= 300 ? firstBegin - 300 : 0;
        return {start, firstBegin > start ? firstBegin : start + 300};
    }
    if (wordIndex >= words.size()) {
        const double lastEnd = words.constLast().endTime;
        return {lastEnd, lastEnd + 300};
    }
    const double gapStart = words.at(wordIndex - 1).endTime;
    const double gapEnd = words.at(wordIndex).beginTime;
    if (gapEnd > gapStart)
        return {gapStart, gapEnd};
    const double start = std::max(0.0, (gapStart + gapEnd) / 2 - 150);
    return {start, start + 300};
}

} // namespace velmo
