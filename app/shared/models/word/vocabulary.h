#pragma once

// The dictionary entry of a word-book word: level, part of speech, readings, frequency,
// definitions per language, tags and example sentences. Its three lists stay null when the
// server sends none, and are written back as null.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct VocabularyTranslation
{
    QString language;
    QString definition;

    bool operator==(const VocabularyTranslation &) const = default;
    static VocabularyTranslation fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const VocabularyTranslation &record, size_t seed = 0) noexcept;

struct VocabularyExample
{
    QString sentence;
    std::optional<QString> translation;
    // True when `translation` is in the learner's translation language.
    std::optional<bool> isTargetTranslation;

    bool operator==(const VocabularyExample &) const = default;
    static VocabularyExample fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const VocabularyExample &record, size_t seed = 0) noexcept;

struct Vocabulary
{
    // Read by the word-book filters as a CEFR level.
    std::optional<QString> level;
    std::optional<QString> pos;
    std::optional<QString> phonetic;
    std::optional<QString> americanPhonetic;
    std::optional<QString> britishPhonetic;
    // The word's frequency figure.
    std::optional<qint64> frq;
    std::optional<QList<VocabularyTranslation>> translations;
    std::optional<QStringList> tags;
    std::optional<QList<VocabularyExample>> examples;

    bool operator==(const Vocabulary &) const = default;
    static Vocabulary fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Vocabulary &record, size_t seed = 0) noexcept;

} // namespace velmo
