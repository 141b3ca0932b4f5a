#pragma once

// The server's stored result of the user speaking one sentence aloud: counts, the latest
// recording, texts, scores (0 to 100), errors, per-word scores with their phonemes, phonics,
// stress, pause and tone, the attempt before, and free-form evaluation metadata.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"
#include "core/time/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

enum class SentencePracticeErrorType { mispronunciation, missing, extra, other };
const json::EnumCodec<SentencePracticeErrorType> &sentencePracticeErrorTypeCodec();

struct SentencePracticePhoneme
{
    QString phoneme;
    QString alpha;
    double pronunciation = 0;
    std::optional<qint64> tone;

    bool operator==(const SentencePracticePhoneme &) const = default;
    static SentencePracticePhoneme fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentencePracticePhoneme &record, size_t seed = 0) noexcept;

struct SentencePracticePhonic
{
    QString spell;
    QStringList phoneme;
    double overall = 0;

    bool operator==(const SentencePracticePhonic &) const = default;
    static SentencePracticePhonic fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentencePracticePhonic &record, size_t seed = 0) noexcept;

struct SentencePracticeStress
{
    QString phonetic;
    QString spell;
    qint64 stress = 0;
    qint64 refStress = 0;
    double overall = 0;

    bool operator==(const SentencePracticeStress &) const = default;
    static SentencePracticeStress fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentencePracticeStress &record, size_t seed = 0) noexcept;

struct SentencePracticePause
{
    qint64 duration = 0;
    qint64 type = 0;

    bool operator==(const SentencePracticePause &) const = default;
    static SentencePracticePause fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentencePracticePause &record, size_t seed = 0) noexcept;

struct SentencePracticeToneStats
{
    QString refTone;
    double toneScore = 0;

    bool operator==(const SentencePracticeToneStats &) const = default;
    static SentencePracticeToneStats fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentencePracticeToneStats &record, size_t seed = 0) noexcept;

struct SentencePracticeError
{
    QString word;
    // What was read in the word's place; empty for a word left out.
    QString actual;
    SentencePracticeErrorType errorType = SentencePracticeErrorType::other;

    bool operator==(const SentencePracticeError &) const = default;
    static SentencePracticeError fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentencePracticeError &record, size_t seed = 0) noexcept;

struct SentencePracticeWordScore
{
    // The read type of a word that was left out.
    static constexpr qint64 kReadTypeOmitted = 3;

    QString word;
    double score = 0;
    std::optional<double> pronunciation;
    std::optional<double> tone;
    std::optional<QList<SentencePracticePhoneme>> phonemes;
    std::optional<qint64> readType;
    std::optional<qint64> beginIndex;
    std::optional<QList<SentencePracticePhonic>> phonics;
    std::optional<QList<SentencePracticeStress>> stress;
    std::optional<SentencePracticePause> pause;
    std::optional<SentencePracticeToneStats> toneStats;
    std::optional<qint64> linkable;
    std::optional<qint64> linked;
    std::optional<qint64> linkableType;
    std::optional<qint64> prominence;
    std::optional<QString> symbolPinyin;

    bool operator==(const SentencePracticeWordScore &) const = default;
    static SentencePracticeWordScore fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentencePracticeWordScore &record, size_t seed = 0) noexcept;

struct SentencePractice
{
    qint64 sentenceId = 0;
    qint64 playCount = 0;
    // Above 0: the sentence has been recorded.
    qint64 recordCount = 0;
    DateTime createdAt;
    DateTime updatedAt;
    // A storage path of the latest recording.
    std::optional<QString> audioUrl;
    std::optional<QString> recognizedText;
    std::optional<QString> correctText;
    std::optional<double> accuracy;
    std::optional<double> pronunciation;
    std::optional<double> fluency;
    std::optional<QList<SentencePracticeError>> errors;
    std::optional<QList<SentencePracticeWordScore>> wordScores;
    std::optional<QList<SentencePracticeWordScore>> previousWordScores;
    std::optional<double> previousAccuracy;
    // As the server stored it; the practice screens read "source", "feedback", "liaison" and
    // "plosion" from it, and every other key travels unchanged.
    std::optional<json::SharedObject> evaluationMeta;

    bool operator==(const SentencePractice &) const = default;
    static SentencePractice fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentencePractice &record, size_t seed = 0) noexcept;

} // namespace velmo
