#pragma once

// The AI breakdown of one sentence for a learner: its translation, the scene it is said in, its
// chunks, useful expressions, alternative sentences and a quiz of blanks. Read from the final
// message of the sentence-learning stream; built the same way from partial payloads while the
// stream grows.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct SentenceLearningChunk
{
    QString text;
    QString meaning;
    // Its role in the sentence.
    std::optional<QString> function;

    bool operator==(const SentenceLearningChunk &) const = default;
    static SentenceLearningChunk fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentenceLearningChunk &record, size_t seed = 0) noexcept;

struct SentenceLearningExpression
{
    QString text;
    QString meaning;
    std::optional<QString> note;

    bool operator==(const SentenceLearningExpression &) const = default;
    static SentenceLearningExpression fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentenceLearningExpression &record, size_t seed = 0) noexcept;

struct SentenceLearningVariation
{
    QString sentence;
    QString translation;

    bool operator==(const SentenceLearningVariation &) const = default;
    static SentenceLearningVariation fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentenceLearningVariation &record, size_t seed = 0) noexcept;

struct SentenceLearningQuizBlank
{
    // The text the blank stands for.
    QString text;
    QString reason;

    bool operator==(const SentenceLearningQuizBlank &) const = default;
    static SentenceLearningQuizBlank fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentenceLearningQuizBlank &record, size_t seed = 0) noexcept;

struct SentenceLearningQuiz
{
    QList<SentenceLearningQuizBlank> blanks;

    bool operator==(const SentenceLearningQuiz &) const = default;
    static SentenceLearningQuiz fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentenceLearningQuiz &record, size_t seed = 0) noexcept;

struct SentenceLearningAnalysis
{
    QString sentence;
    QString translation;
    std::optional<QString> scene;
    QList<SentenceLearningChunk> chunks;
    QList<SentenceLearningExpression> expressions;
    QList<SentenceLearningVariation> variations;
    // Kept with the analysis; no screen shows it.
    std::optional<SentenceLearningQuiz> quiz;

    bool operator==(const SentenceLearningAnalysis &) const = default;
    static SentenceLearningAnalysis fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentenceLearningAnalysis &record, size_t seed = 0) noexcept;

} // namespace velmo
