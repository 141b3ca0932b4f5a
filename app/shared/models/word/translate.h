#pragma once

// The server's explanation of one looked-up word or phrase: readings, meanings, usages and its
// relation to a base form, a word family or a grammar pattern. Beside it, the lookup of
// sentence translations by sentence id.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "shared/models/transcript/translation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

// One part of a grammar pattern.
struct WordRelationComponent
{
    QString form;
    QString meaning;

    bool operator==(const WordRelationComponent &) const = default;
    static WordRelationComponent fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WordRelationComponent &record, size_t seed = 0) noexcept;

// One form of a word family with the word-form kinds it stands for.
struct WordFamilyForm
{
    QString form;
    QStringList kinds;

    bool operator==(const WordFamilyForm &) const = default;
    static WordFamilyForm fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WordFamilyForm &record, size_t seed = 0) noexcept;

struct CommonUsage
{
    QString expression;
    QString meaning;
    std::optional<QString> example;

    bool operator==(const CommonUsage &) const = default;
    static CommonUsage fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CommonUsage &record, size_t seed = 0) noexcept;

// How the looked-up form relates to its base form, its family and a grammar pattern.
struct WordRelation
{
    QString lemma;
    std::optional<QString> lemmaPos;
    // Word-form kinds of the looked-up form relative to `lemma`: "lemma", "third_person",
    // "past", "past_participle", "gerund", "plural", "comparative", "superlative" and others.
    QStringList kinds;
    std::optional<QString> phonetic;
    QStringList familyForms;
    QList<WordFamilyForm> familyFormDetails;
    // "ko" for Korean grammar patterns.
    std::optional<QString> language;
    // A ready label, shown instead of one built from `kinds` when not empty.
    std::optional<QString> relationText;
    std::optional<QString> patternSpan;
    std::optional<QString> patternForm;
    std::optional<QString> patternMeaning;
    std::optional<QString> patternTailSpan;
    QList<WordRelationComponent> patternComponents;
    // Usages the relation already covers; the word detail leaves them out.
    QStringList overlappingUsageExpressions;
    std::optional<QString> patternExtras;
    // Where the looked-up part sits inside `patternSpan`: at its end when true, else at its start.
    bool patternTailOnly = false;

    bool operator==(const WordRelation &) const = default;
    static WordRelation fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WordRelation &record, size_t seed = 0) noexcept;

struct WordTranslate
{
    // The value of `inputType` for an inflected form of `lemma`.
    static QString inflectedFormInput() { return QStringLiteral("inflected_form"); }

    QString word;
    QString phonetic;
    QString partOfSpeech;
    // Shown where `coreMeaning` is null.
    QString meaning;
    QString contextExplanation;
    std::optional<QString> englishDefinition;
    std::optional<QString> chineseMeaning;
    std::optional<bool> isEnglish;
    std::optional<QString> sourceLanguage;
    // The text as submitted for lookup.
    std::optional<QString> text;
    std::optional<QString> inputType;
    std::optional<QString> lemma;
    std::optional<QString> coreMeaning;
    std::optional<QString> meaningInContext;
    std::optional<QString> structureExplanation;
    QList<CommonUsage> commonUsages;
    std::optional<QString> learnerTip;
    std::optional<QString> grammaticalGender;
    std::optional<QString> americanPhonetic;
    std::optional<QString> britishPhonetic;
    std::optional<WordRelation> wordRelation;

    bool operator==(const WordTranslate &) const = default;
    static WordTranslate fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WordTranslate &record, size_t seed = 0) noexcept;

// Sentence translations by sentence id, the first translation of a sentence winning. The index
// of the list indexed last is kept: asking again with that same list (the same shared data, not
// merely equal content) answers at once. UI thread.
class TranslateSentenceIndex
{
public:
    // Empty for null and for an empty list, which leave the kept index alone.
    static QHash<qint64, TranslateSentence>
    of(const std::optional<QList<TranslateSentence>> &sentences);
};

} // namespace velmo
