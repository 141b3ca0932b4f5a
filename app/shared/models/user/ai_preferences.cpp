#include "shared/models/user/ai_preferences.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "core/utils/white_space.h"

namespace velmo {

bool SentenceQuickQuestion::isValid() const
{
    const QString trimmedQuestion = trimWhiteSpace(question);
    if (trimmedQuestion.isEmpty() || trimmedQuestion.size() > kMaxQuestionLength)
        return false;
    const qsizetype titleLength = title ? trimWhiteSpace(*title).size() : 0;
    return titleLength <= kMaxTitleLength;
}

QString SentenceQuickQuestion::displayTitle() const
{
    if (title) {
        const QString trimmed = trimWhiteSpace(*title);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return question;
}

SentenceQuickQuestion SentenceQuickQuestion::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentenceQuickQuestion");
    SentenceQuickQuestion item;
    item.question = in.required<QString>("question");
    item.title = in.optional<QString>("title");
    return item;
}

json::Object SentenceQuickQuestion::toJson() const
{
    json::ObjectWriter out;
    out.set("question", question).setIfPresent("title", title);
    return out.take();
}

QString SentenceQuickQuestion::toString() const
{
    return RecordText("SentenceQuickQuestion")
        .field("question", question)
        .field("title", title)
        .take();
}

QList<SentenceQuickQuestion> AiPreferences::effectiveSentenceQuickQuestions() const
{
    if (sentenceQuickQuestionItems)
        return *sentenceQuickQuestionItems;
    QList<SentenceQuickQuestion> questions;
    if (sentenceQuickQuestions) {
        questions.reserve(sentenceQuickQuestions->size());
        for (const QString &text : *sentenceQuickQuestions)
            questions.append({text, std::nullopt});
    }
    return questions;
}

AiPreferences AiPreferences::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "AiPreferences");
    AiPreferences preferences;
    preferences.sentenceQuickQuestions = in.optional<QStringList>("sentenceQuickQuestions");
    preferences.sentenceQuickQuestionItems =
        in.optional<QList<SentenceQuickQuestion>>("sentenceQuickQuestionItems");
    preferences.wordDetailSectionOrders =
        in.optional<KeyedMap<QStringList>>("wordDetailSectionOrders");
    return preferences;
}

json::Object AiPreferences::toJson() const
{
    json::ObjectWriter out;
    out.set("sentenceQuickQuestions", sentenceQuickQuestions)
        .set("sentenceQuickQuestionItems", sentenceQuickQuestionItems)
        .set("wordDetailSectionOrders", wordDetailSectionOrders);
    return out.take();
}

QString AiPreferences::toString() const
{
    return RecordText("AiPreferences")
        .field("sentenceQuickQuestions", sentenceQuickQuestions)
        .field("sentenceQuickQuestionItems", sentenceQuickQuestionItems)
        .field("wordDetailSectionOrders", wordDetailSectionOrders)
        .take();
}

VELMO_RECORD_HASH(SentenceQuickQuestion)
// Field by field (see record_hash.h).
size_t qHash(const AiPreferences &record, size_t seed) noexcept
{
    return hashValues(seed, record.sentenceQuickQuestions, record.sentenceQuickQuestionItems,
                      record.wordDetailSectionOrders);
}

} // namespace velmo
