#include "shared/models/word/word_morphology.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

WordMorpheme WordMorpheme::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WordMorpheme");
    WordMorpheme morpheme;
    morpheme.text = in.required<QString>("text");
    morpheme.type = in.required<QString>("type");
    morpheme.meaning = in.required<QString>("meaning");
    return morpheme;
}

json::Object WordMorpheme::toJson() const
{
    json::ObjectWriter out;
    out.set("text", text).set("type", type).set("meaning", meaning);
    return out.take();
}

QString WordMorpheme::toString() const
{
    return RecordText("WordMorpheme")
        .field("text", text)
        .field("type", type)
        .field("meaning", meaning)
        .take();
}

WordMorphologyRelatedWord WordMorphologyRelatedWord::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WordMorphologyRelatedWord");
    WordMorphologyRelatedWord related;
    related.word = in.required<QString>("word");
    related.meaning = in.required<QString>("meaning");
    return related;
}

json::Object WordMorphologyRelatedWord::toJson() const
{
    json::ObjectWriter out;
    out.set("word", word).set("meaning", meaning);
    return out.take();
}

QString WordMorphologyRelatedWord::toString() const
{
    return RecordText("WordMorphologyRelatedWord")
        .field("word", word)
        .field("meaning", meaning)
        .take();
}

WordMorphology WordMorphology::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WordMorphology");
    WordMorphology morphology;
    morphology.word = in.required<QString>("word");
    morphology.parts = in.valueOr<QList<WordMorpheme>>("parts", {});
    morphology.summary = in.valueOr<QString>("summary", QString());
    morphology.relatedRoot = in.valueOr<QString>("relatedRoot", QString());
    morphology.relatedWords = in.valueOr<QList<WordMorphologyRelatedWord>>("relatedWords", {});
    return morphology;
}

json::Object WordMorphology::toJson() const
{
    json::ObjectWriter out;
    out.set("word", word)
        .set("parts", parts)
        .set("summary", summary)
        .set("relatedRoot", relatedRoot)
        .set("relatedWords", relatedWords);
    return out.take();
}

QString WordMorphology::toString() const
{
    return RecordText("WordMorphology")
        .field("word", word)
        .field("parts", parts)
        .field("summary", summary)
        .field("relatedRoot", relatedRoot)
        .field("relatedWords", relatedWords)
        .take();
}

VELMO_RECORD_HASH(WordMorpheme)
VELMO_RECORD_HASH(WordMorphologyRelatedWord)
VELMO_RECORD_HASH(WordMorphology)

} // namespace velmo
