#pragma once

// What the speech evaluator says about one recording of a spoken sentence: four sentence scores,
// a result per word (score, phonemes, spelling units, syllable stress, the pause after it, tone
// statistics, link marks, pinyin) and the links and plosive links between neighbouring words.
// Built by the speech-evaluation service from the evaluator's answer and written into the
// practice report with snake_case keys; never read back. Scores and the evaluator's integer
// codes are carried exactly as the evaluator gives them.
//
// Beside them, the signed start parameters fetched from the server before an evaluation.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct Phoneme
{
    QString phoneme;
    // In Latin letters where the evaluator gives them (romaji for kana); may be empty.
    QString alpha;
    double pronunciation = 0.0;
    std::optional<qint64> tone;

    bool operator==(const Phoneme &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Phoneme &record, size_t seed = 0) noexcept;

// A spelling unit of a word with the phonemes it stands for.
struct Phonic
{
    QString spell;
    QStringList phoneme;
    double overall = 0.0;

    bool operator==(const Phonic &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Phonic &record, size_t seed = 0) noexcept;

struct StressInfo
{
    QString phonetic;
    QString spell;
    // What the speaker gave the syllable, and what it should carry.
    qint64 stress = 0;
    qint64 refStress = 0;
    double overall = 0.0;

    bool operator==(const StressInfo &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const StressInfo &record, size_t seed = 0) noexcept;

struct PauseInfo
{
    qint64 duration = 0;
    qint64 type = 0;

    bool operator==(const PauseInfo &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const PauseInfo &record, size_t seed = 0) noexcept;

struct ToneStats
{
    QString refTone;
    double toneScore = 0.0;

    bool operator==(const ToneStats &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ToneStats &record, size_t seed = 0) noexcept;

struct WordScore
{
    // The position of a word whose place in the reference text is not known.
    static constexpr qint64 kUnknownBeginIndex = 999;

    QString word;
    double score = 0.0;
    std::optional<double> pronunciation;
    std::optional<double> tone;
    std::optional<QList<Phoneme>> phonemes;
    std::optional<qint64> readType;
    qint64 beginIndex = 0;
    std::optional<QList<Phonic>> phonics;
    std::optional<QList<StressInfo>> stress;
    std::optional<PauseInfo> pause;
    std::optional<ToneStats> toneStats;
    // Link marks toward the next word; `linkableType` in the codes of `Liaison::linkableType`.
    std::optional<qint64> linkable;
    std::optional<qint64> linked;
    std::optional<qint64> linkableType;
    std::optional<qint64> prominence;
    std::optional<QString> symbolPinyin;

    bool operator==(const WordScore &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WordScore &record, size_t seed = 0) noexcept;

// One end of a link between words.
struct LiaisonWord
{
    static constexpr qint64 kUnknownIndex = -1;

    QString word;
    qint64 index = 0;

    bool operator==(const LiaisonWord &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LiaisonWord &record, size_t seed = 0) noexcept;

// The end of the first word runs into the start of the second.
struct Liaison
{
    static constexpr qint64 kUnknownLinkableType = -1;

    LiaisonWord first;
    LiaisonWord second;
    QString firstPhoneme;
    QString secondPhoneme;
    qint64 linkableType = 0;

    bool operator==(const Liaison &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Liaison &record, size_t seed = 0) noexcept;

// A plosive link between neighbouring words: the fields and JSON form of `Liaison`, but a
// different kind of link, so the two never compare.
struct Plosion
{
    static constexpr qint64 kUnknownLinkableType = -1;

    LiaisonWord first;
    LiaisonWord second;
    QString firstPhoneme;
    QString secondPhoneme;
    qint64 linkableType = 0;

    bool operator==(const Plosion &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Plosion &record, size_t seed = 0) noexcept;

struct SpeechEvaluationResult
{
    double overall = 0.0;
    double pronunciation = 0.0;
    double fluency = 0.0;
    // How much of the reference text was spoken.
    double integrity = 0.0;
    // One per word of the reference text, in ascending `beginIndex`.
    QList<WordScore> words;
    // Null when the evaluator found none.
    std::optional<QList<Liaison>> liaison;
    std::optional<QList<Plosion>> plosion;
    // The recording kept by the evaluator; attached after the evaluation.
    std::optional<QString> audioUrl;

    bool operator==(const SpeechEvaluationResult &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SpeechEvaluationResult &record, size_t seed = 0) noexcept;

// The server-signed start parameters of one evaluation. `sig` (itself a JSON object in text
// form) and `appKey` are credentials: the text form masks them.
struct SpeechEvaluationSig
{
    QString sig;
    QString appKey;
    // The evaluator's task kind for the language.
    QString coreType;

    bool operator==(const SpeechEvaluationSig &) const = default;
    static SpeechEvaluationSig fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SpeechEvaluationSig &record, size_t seed = 0) noexcept;

} // namespace velmo
