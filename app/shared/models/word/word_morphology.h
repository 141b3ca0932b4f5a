#pragma once

// The word-roots analysis of a word: its parts in order, a one-line summary, and other words of
// the same root.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>

namespace velmo {

struct WordMorpheme
{
    QString text;
    // "prefix", "root", "suffix" or another kind.
    QString type;
    QString meaning;

    bool operator==(const WordMorpheme &) const = default;
    static WordMorpheme fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WordMorpheme &record, size_t seed = 0) noexcept;

struct WordMorphologyRelatedWord
{
    QString word;
    QString meaning;

    bool operator==(const WordMorphologyRelatedWord &) const = default;
    static WordMorphologyRelatedWord fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WordMorphologyRelatedWord &record, size_t seed = 0) noexcept;

struct WordMorphology
{
    QString word;
    QList<WordMorpheme> parts;
    QString summary;
    // The root that `relatedWords` share.
    QString relatedRoot;
    QList<WordMorphologyRelatedWord> relatedWords;

    bool operator==(const WordMorphology &) const = default;
    static WordMorphology fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WordMorphology &record, size_t seed = 0) noexcept;

} // namespace velmo
