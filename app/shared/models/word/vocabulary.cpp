#include "shared/models/word/vocabulary.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

VocabularyTranslation VocabularyTranslation::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "VocabularyTranslation");
    VocabularyTranslation translation;
    translation.language = in.required<QString>("language");
    translation.definition = in.required<QString>("definition");
    return translation;
}

json::Object VocabularyTranslation::toJson() const
{
    json::ObjectWriter out;
    out.set("language", language).set("definition", definition);
    return out.take();
}

QString VocabularyTranslation::toString() const
{
    return RecordText("VocabularyTranslation")
        .field("language", language)
        .field("definition", definition)
        .take();
}

VocabularyExample VocabularyExample::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "VocabularyExample");
    VocabularyExample example;
    example.sentence = in.required<QString>("sentence");
    example.translation = in.optional<QString>("translation");
    example.isTargetTranslation = in.optional<bool>("isTargetTranslation");
    return example;
}

json::Object VocabularyExample::toJson() const
{
    json::ObjectWriter out;
    out.set("sentence", sentence)
        .set("translation", translation)
        .set("isTargetTranslation", isTargetTranslation);
    return out.take();
}

QString VocabularyExample::toString() const
{
    return RecordText("VocabularyExample")
        .field("sentence", sentence)
        .field("translation", translation)
        .field("isTargetTranslation", isTargetTranslation)
        .take();
}

Vocabulary Vocabulary::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Vocabulary");
    Vocabulary vocabulary;
    vocabulary.level = in.optional<QString>("level");
    vocabulary.pos = in.optional<QString>("pos");
    vocabulary.phonetic = in.optional<QString>("phonetic");
    vocabulary.americanPhonetic = in.optional<QString>("americanPhonetic");
    vocabulary.britishPhonetic = in.optional<QString>("britishPhonetic");
    vocabulary.frq = in.optional<qint64>("frq");
    vocabulary.translations = in.optional<QList<VocabularyTranslation>>("translations");
    vocabulary.tags = in.optional<QStringList>("tags");
    vocabulary.examples = in.optional<QList<VocabularyExample>>("examples");
    return vocabulary;
}

json::Object Vocabulary::toJson() const
{
    json::ObjectWriter out;
    out.set("level", level)
        .set("pos", pos)
        .set("phonetic", phonetic)
        .set("americanPhonetic", americanPhonetic)
        .set("britishPhonetic", britishPhonetic)
        .set("frq", frq)
        .set("translations", translations)
        .set("tags", tags)
        .set("examples", examples);
    return out.take();
}

QString Vocabulary::toString() const
{
    return RecordText("Vocabulary")
        .field("level", level)
        .field("pos", pos)
        .field("phonetic", phonetic)
        .field("americanPhonetic", americanPhonetic)
        .field("britishPhonetic", britishPhonetic)
        .field("frq", frq)
        .field("translations", translations)
        .field("tags", tags)
        .field("examples", examples)
        .take();
}

VELMO_RECORD_HASH(VocabularyTranslation)
VELMO_RECORD_HASH(VocabularyExample)
// Field by field (see record_hash.h).
size_t qHash(const Vocabulary &record, size_t seed) noexcept
{
    return hashValues(seed, record.level, record.pos, record.phonetic, record.americanPhonetic,
                      record.britishPhonetic, record.frq, record.translations, record.tags,
                      record.examples);
}

} // namespace velmo
