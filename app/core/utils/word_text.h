#pragma once

// Word-level text rules shared by the word book, the subtitles and the review: the token a word
// is matched by, which tokens are no words, query segments for highlighting, and the labels of
// parts of speech, word forms and German headwords.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmo {

// Trimmed and lower-cased, without one leading and one trailing run of Unicode punctuation
// (general category P): "¿Qué?" gives "qué", "(rock'n'roll)" gives "rock'n'roll".
QString normalizeWordBookMatchToken(const QString &text);

// Only the digits 0-9, or only Unicode punctuation and symbols (categories P and S); the empty
// text is neither.
bool isPunctuationOrNumber(const QString &text);

struct TextSegment
{
    QString text;
    bool isMatch = false;

    bool operator==(const TextSegment &) const = default;
};

size_t qHash(const TextSegment &record, size_t seed = 0) noexcept;

// The text cut into consecutive segments that together are the text, the matches being the
// case-insensitive occurrences of the trimmed query, earliest first and not overlapping. An
// empty query or no occurrence gives one segment that is no match (none for an empty text).
QList<TextSegment> splitTextByMatches(const QString &query, const QString &text);

// The text cut into segments as the query highlight shows it: every case-insensitive occurrence
// of any of the queries (each trimmed; empty ones ignored) is a match, earliest first, the longest
// query first where two start together, never overlapping. A query that begins with a letter or
// digit matches only where no letter or digit stands before it, one that ends with one only where
// none follows, so "art" is found in "art." but not in "start" or "artist". Letters of scripts
// written without spaces between words (Han, kana, Thai, Lao, Khmer, Myanmar) do not count.
QList<TextSegment> splitTextByQueries(const QString &text, const QStringList &queries);

// The part-of-speech band under a word: its gap above the word's bottom edge (0.06 of the size,
// within 1.5 to 3) and its height (0.4375 of the size, within 4 to 8). A size that is infinite or
// not a number counts as 14, a negative one as 0.
struct PosTagBandMetrics
{
    double gap = 0;
    double height = 0;
};
PosTagBandMetrics posTagBandMetrics(double fontSize);

enum class PosTag { noun, verb, adjective, adverb, other, particle, phrase };

// The part of speech a tag names, compared without case after trimming: noun, n., n; verb, v., v;
// adj, adjective, adj.; adv, adverb, adv.; other; particle, part.; phrase, phr., phr.
std::optional<PosTag> posTagOf(const QString &tag);

// The label of a part-of-speech tag: none or blank gives ""; a list with commas is labelled item
// by item (items trimmed, empty ones dropped) and joined with "、"; a tag or item without a label
// is kept, trimmed.
QString localizePosTag(const std::optional<QString> &tag,
                       const std::function<QString(PosTag)> &label);

enum class WordFormKind {
    lemma,
    thirdPerson,
    past,
    pastParticiple,
    gerund,
    plural,
    comparative,
    superlative
};

// The labels of the known kinds among the names ("lemma", "third_person", "past",
// "past_participle", "gerund", "plural", "comparative", "superlative", trimmed and compared in
// lower case), in order and joined with "/"; none when no name is known.
std::optional<QString> localizeWordFormKinds(const QStringList &kinds,
                                             const std::function<QString(WordFormKind)> &label);

// The German article of a grammatical gender: "der" for masculine ("masculine", "masc", "m",
// "maskulin", "der"), "die" for feminine ("feminine", "fem", "f", "feminin", "die"), "das" for
// neuter ("neuter", "neut", "n", "neutrum", "das"), compared in lower case after trimming; a
// trailing "." is ignored.
std::optional<QString> germanArticleOf(const std::optional<QString> &gender);

// The article, a space and the trimmed lemma (the trimmed word when the lemma is blank); none
// when the gender has no article or the word is empty.
std::optional<QString> germanGenderedHeadword(const std::optional<QString> &gender,
                                              const std::optional<QString> &lemma,
                                              const std::optional<QString> &word);

} // namespace velmo
