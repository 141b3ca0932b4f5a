#pragma once

// The timed text of a transcript: its subtitle, sentences, words and semantic blocks. Times are
// milliseconds from the start of the media, as floating-point numbers.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"
#include "core/utils/string_map.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmo {

enum class SemanticBlockRole { subject, predicate, object, modifier };
const json::EnumCodec<SemanticBlockRole> &semanticBlockRoleCodec();

// One timed word and the punctuation (with any white space) that follows it. Its times are
// written under "begin_time" and "end_time".
struct Word
{
    QString text;
    double beginTime = 0;
    double endTime = 0;
    QString punctuation;
    std::optional<QString> id;
    std::optional<QString> pos;
    std::optional<QString> reading;
    std::optional<QString> pinyin;
    std::optional<QString> jyutping;
    std::optional<QString> pronunciation;
    std::optional<QString> romaji;
    std::optional<QString> koreanRomanization;
    std::optional<QString> thaiRomanization;
    std::optional<QString> americanPhonetic;
    std::optional<QString> britishPhonetic;
    std::optional<QString> posTag;
    std::optional<qint64> chunkId;
    std::optional<QString> chunkType;

    // The text without white space at either end, as the renderers show it.
    QString trimText() const;

    bool operator==(const Word &) const = default;
    static Word fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Word &record, size_t seed = 0) noexcept;

// A stretch of a sentence with a grammatical role.
struct SemanticBlock
{
    SemanticBlockRole role = SemanticBlockRole::subject;
    QString text;
    double beginTime = 0;
    double endTime = 0;
    QString beginWordId;
    QString endWordId;

    bool operator==(const SemanticBlock &) const = default;
    static SemanticBlock fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SemanticBlock &record, size_t seed = 0) noexcept;

// One timed sentence. `id` is the sentence's own id; `sentenceId` is the id its translation is
// filed under.
struct Sentence
{
    qint64 id = 0;
    double beginTime = 0;
    double endTime = 0;
    QString text;
    qint64 sentenceId = 0;
    qint64 transcriptId = 0;
    QList<Word> words;
    std::optional<QList<SemanticBlock>> semanticBlocks;
    std::optional<qint64> speakerId;
    bool showTranslate = false;
    bool showSubtitle = false;

    bool operator==(const Sentence &) const = default;
    static Sentence fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Sentence &record, size_t seed = 0) noexcept;

// The subtitle of one transcript: sentences in ascending order of begin time, the content's
// language level and the speakers' names keyed by the speaker id in decimal.
struct TranscriptSubtitle
{
    qint64 id = 0;
    QString taskId;
    DateTime createdAt;
    DateTime updatedAt;
    std::optional<QString> text;
    std::optional<QList<Sentence>> sentences;
    std::optional<QString> level;
    std::optional<StringMap> speakerNames;

    bool operator==(const TranscriptSubtitle &) const = default;
    static TranscriptSubtitle fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptSubtitle &record, size_t seed = 0) noexcept;

// Words of one sentence that share a chunk id.
struct WordChunk
{
    qint64 chunkId = 0;
    QString chunkType;
    QList<Word> words;

    // One chunk per distinct chunk id, in the order each id first occurs, holding that id's
    // words in sentence order; words without a chunk id belong to none. A chunk's type is its
    // first word's, or "other".
    static QList<WordChunk> fromWords(const QList<Word> &words);

    bool operator==(const WordChunk &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WordChunk &record, size_t seed = 0) noexcept;

} // namespace velmo
