#pragma once

// The sentence editor's working copy of a sentence and the only code that changes the structure
// of sentences and words: splitting and merging words, splitting a sentence before a word,
// merging a sentence with the next one, inserting and removing sentences and words. Every
// function takes the editor's list and returns a new one; the list it is given, and every
// sentence in it, stays as it was. An invalid request gives none, and the caller keeps its list.
// Times are milliseconds from the start of the media.

#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velmo {

// One sentence as the editor works on it. `id` and `sentenceId` are the stored sentence's
// (none for a sentence made in the editor); `joinsWordsWithSpace` is the transcript language's
// and the same for every sentence of one editing session.
struct EditableSentence
{
    std::optional<qint64> id;
    std::optional<qint64> sentenceId;
    QString text;
    QList<Word> words;
    double beginTime = 0;
    double endTime = 0;
    std::optional<qint64> speakerId;
    bool isNew = false;
    bool joinsWordsWithSpace = true;

    // The editor's record of a stored sentence.
    static EditableSentence fromSentence(const Sentence &sentence, bool joinsWordsWithSpace);

    // A record with every field equal; the word list is shared until one of them changes it.
    EditableSentence copy() const { return *this; }
    // Sets `text` from the words: trimmed word texts with their punctuation, a space between
    // words in a space-joining language unless the punctuation before already ends in one.
    void rebuildText();

    bool operator==(const EditableSentence &) const = default;
};
size_t qHash(const EditableSentence &record, size_t seed = 0) noexcept;

struct RemoveSentenceResult
{
    QList<EditableSentence> sentences;
    std::optional<qint64> removedSentenceId;

    bool operator==(const RemoveSentenceResult &) const = default;
};
size_t qHash(const RemoveSentenceResult &record, size_t seed = 0) noexcept;

// The merged list and the `id` of the sentence that was absorbed.
struct MergeResult
{
    QList<EditableSentence> sentences;
    std::optional<qint64> removedSentenceId;

    bool operator==(const MergeResult &) const = default;
};
size_t qHash(const MergeResult &record, size_t seed = 0) noexcept;

enum class InsertSentencePosition { above, below };

// Begin and end in milliseconds.
using EditTimeRange = std::pair<double, double>;

// False for Japanese, Chinese, Cantonese, Thai, Lao, Khmer and Burmese (by the code's part before
// the first "-" or "_"); true for every other language and for none.
bool languageJoinsWordsWithSpace(const std::optional<QString> &languageCode);

// The UTF-16 offsets at which a trimmed word may be cut: after each user-perceived character but
// the last, where both parts keep something besides white space.
QList<qsizetype> wordSplitOffsets(const QString &trimmedText);

std::optional<QList<EditableSentence>> splitWordAt(const QList<EditableSentence> &sentences,
                                                   int sentenceIndex, int wordIndex,
                                                   qsizetype offset);
// Merges word `wordIndex` into the word before it.
std::optional<QList<EditableSentence>> mergeWordsAt(const QList<EditableSentence> &sentences,
                                                    int sentenceIndex, int wordIndex);
// Splits the sentence so that `wordIndex` is the first word of the second sentence.
std::optional<QList<EditableSentence>> splitAtWord(const QList<EditableSentence> &sentences,
                                                   int sentenceIndex, int wordIndex);
// Merges sentence `index` with the one after it.
std::optional<MergeResult> mergeSentences(const QList<EditableSentence> &sentences, int index);
std::optional<RemoveSentenceResult> removeSentenceAt(const QList<EditableSentence> &sentences,
                                                     int index);
std::optional<QList<EditableSentence>> insertSentenceAt(const QList<EditableSentence> &sentences,
                                                        int anchorIndex,
                                                        InsertSentencePosition position,
                                                        const EditableSentence &sentence);
// Words for typed text: one per white-space separated token, the range shared out evenly, a
// trailing run of sentence punctuation split off as the word's punctuation.
QList<Word> parseWordsFromText(const QString &text, double beginTime, double endTime);
// Inserts before `wordIndex` (the word count appends).
std::optional<QList<EditableSentence>> insertWordAt(const QList<EditableSentence> &sentences,
                                                    int sentenceIndex, const Word &word,
                                                    int wordIndex);
std::optional<QList<EditableSentence>> updateWordAt(const QList<EditableSentence> &sentences,
                                                    int sentenceIndex, const Word &word,
                                                    int wordIndex);
// By begin time; equal begin times keep their order.
QList<EditableSentence> sortEditableSentencesByTime(const QList<EditableSentence> &sentences);

// Where a new sentence goes above or below the anchor: at the playback position when it lies
// between the neighbours, else in the gap beside them; about a second long.
EditTimeRange defaultSentenceInsertionTime(int anchorIndex, std::optional<double> currentPositionMs,
                                           InsertSentencePosition position,
                                           const QList<EditableSentence> &sentences);
// Where a new word inserted before `wordIndex` goes: the gap between its neighbours, else 300 ms.
EditTimeRange defaultWordInsertionTime(const EditableSentence &sentence, int wordIndex);

} // namespace velmo
