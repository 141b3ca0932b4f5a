#pragma once

// The user's preferences for AI help, kept on the server inside the user's settings: the quick
// questions that sentence help offers as one-tap prompts, and the order of the word detail's
// sections per language.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "shared/models/user/keyed_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct SentenceQuickQuestion
{
    static constexpr qsizetype kMaxQuestionLength = 2000;
    static constexpr qsizetype kMaxTitleLength = 50;

    // Sent to the AI for the selected sentence.
    QString question;
    // A short label shown instead of the question.
    std::optional<QString> title;

    // May be saved: a question that is not blank and at most 2,000 UTF-16 units long, and a
    // title of at most 50 units, both counted after trimming.
    bool isValid() const;
    // The trimmed title when it is not blank, else the question as it stands.
    QString displayTitle() const;

    bool operator==(const SentenceQuickQuestion &) const = default;
    static SentenceQuickQuestion fromJson(const json::Value &value);
    // `question`, and `title` only when there is one.
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SentenceQuickQuestion &record, size_t seed = 0) noexcept;

struct AiPreferences
{
    // The older form: bare question texts.
    std::optional<QStringList> sentenceQuickQuestions;
    // The current form, in the user's order.
    std::optional<QList<SentenceQuickQuestion>> sentenceQuickQuestionItems;
    // Per language code, the word-detail section ids ("context", "word-forms", "common-usages",
    // "word-roots", "learning-tips") in the user's order.
    std::optional<KeyedMap<QStringList>> wordDetailSectionOrders;

    // The quick questions to offer, whichever form the server sent: the current list when there
    // is one (even empty), else one untitled question per older text, else none. Nothing is
    // filtered, deduplicated or added.
    QList<SentenceQuickQuestion> effectiveSentenceQuickQuestions() const;

    bool operator==(const AiPreferences &) const = default;
    static AiPreferences fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const AiPreferences &record, size_t seed = 0) noexcept;

} // namespace velmo
