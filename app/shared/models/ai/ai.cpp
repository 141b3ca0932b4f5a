#include "shared/models/ai/ai.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

SentenceLearningChunk SentenceLearningChunk::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentenceLearningChunk");
    SentenceLearningChunk chunk;
    chunk.text = in.required<QString>("text");
    chunk.meaning = in.required<QString>("meaning");
    chunk.function = in.optional<QString>("function");
    return chunk;
}

json::Object SentenceLearningChunk::toJson() const
{
    json::ObjectWriter out;
    out.set("text", text).set("meaning", meaning).set("function", function);
    return out.take();
}

QString SentenceLearningChunk::toString() const
{
    return RecordText("SentenceLearningChunk")
        .field("text", text)
        .field("meaning", meaning)
        .field("function", function)
        .take();
}

SentenceLearningExpression SentenceLearningExpression::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentenceLearningExpression");
    SentenceLearningExpression expression;
    expression.text = in.required<QString>("text");
    expression.meaning = in.required<QString>("meaning");
    expression.note = in.optional<QString>("note");
    return expression;
}

json::Object SentenceLearningExpression::toJson() const
{
    json::ObjectWriter out;
    out.set("text", text).set("meaning", meaning).set("note", note);
    return out.take();
}

QString SentenceLearningExpression::toString() const
{
    return RecordText("SentenceLearningExpression")
        .field("text", text)
        .field("meaning", meaning)
        .field("note", note)
        .take();
}

SentenceLearningVariation SentenceLearningVariation::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentenceLearningVariation");
    SentenceLearningVariation variation;
    variation.sentence = in.required<QString>("sentence");
    variation.translation = in.required<QString>("translation");
    return variation;
}

json::Object SentenceLearningVariation::toJson() const
{
    json::ObjectWriter out;
    out.set("sentence", sentence).set("translation", translation);
    return out.take();
}

QString SentenceLearningVariation::toString() const
{
    return RecordText("SentenceLearningVariation")
        .field("sentence", sentence)
        .field("translation", translation)
        .take();
}

SentenceLearningQuizBlank SentenceLearningQuizBlank::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentenceLearningQuizBlank");
    SentenceLearningQuizBlank blank;
    blank.text = in.required<QString>("text");
    blank.reason = in.valueOr<QString>("reason", QString());
    return blank;
}

json::Object SentenceLearningQuizBlank::toJson() const
{
    json::ObjectWriter out;
    out.set("text", text).set("reason", reason);
    return out.take();
}

QString SentenceLearningQuizBlank::toString() const
{
    return RecordText("SentenceLearningQuizBlank")
        .field("text", text)
        .field("reason", reason)
        .take();
}

SentenceLearningQuiz SentenceLearningQuiz::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentenceLearningQuiz");
    SentenceLearningQuiz quiz;
    quiz.blanks = in.valueOr<QList<SentenceLearningQuizBlank>>("blanks", {});
    return quiz;
}

json::Object SentenceLearningQuiz::toJson() const
{
    json::ObjectWriter out;
    out.set("blanks", blanks);
    return out.take();
}

QString SentenceLearningQuiz::toString() const
{
    return RecordText("SentenceLearningQuiz").field("blanks", blanks).take();
}

SentenceLearningAnalysis SentenceLearningAnalysis::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentenceLearningAnalysis");
    SentenceLearningAnalysis analysis;
    analysis.sentence = in.required<QString>("sentence");
    analysis.translation = in.required<QString>("translation");
    analysis.scene = in.optional<QString>("scene");
    analysis.chunks = in.valueOr<QList<SentenceLearningChunk>>("chunks", {});
    analysis.expressions = in.valueOr<QList<SentenceLearningExpression>>("expressions", {});
    analysis.variations = in.valueOr<QList<SentenceLearningVariation>>("variations", {});
    analysis.quiz = in.optional<SentenceLearningQuiz>("quiz");
    return analysis;
}

json::Object SentenceLearningAnalysis::toJson() const
{
    json::ObjectWriter out;
    out.set("sentence", sentence)
        .set("translation", translation)
        .set("scene", scene)
        .set("chunks", chunks)
        .set("expressions", expressions)
        .set("variations", variations)
        .set("quiz", quiz);
    return out.take();
}

QString SentenceLearningAnalysis::toString() const
{
    return RecordText("SentenceLearningAnalysis")
        .field("sentence", sentence)
        .field("translation", translation)
        .field("scene", scene)
        .field("chunks", chunks)
        .field("expressions", expressions)
        .field("variations", variations)
        .field("quiz", quiz)
        .take();
}

VELMO_RECORD_HASH(SentenceLearningChunk)
VELMO_RECORD_HASH(SentenceLearningExpression)
VELMO_RECORD_HASH(SentenceLearningVariation)
VELMO_RECORD_HASH(SentenceLearningQuizBlank)
VELMO_RECORD_HASH(SentenceLearningQuiz)
VELMO_RECORD_HASH(SentenceLearningAnalysis)

} // namespace velmo
