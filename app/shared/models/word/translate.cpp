#include "shared/models/word/translate.h"

#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"
#include <QMutex>

namespace velmo {

WordRelationComponent WordRelationComponent::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WordRelationComponent");
    WordRelationComponent component;
    component.form = in.required<QString>("form");
    component.meaning = in.required<QString>("meaning");
    return component;
}

json::Object WordRelationComponent::toJson() const
{
    json::ObjectWriter out;
    out.set("form", form).set("meaning", meaning);
    return out.take();
}

QString WordRelationComponent::toString() const
{
    return RecordText("WordRelationComponent").field("form", form).field("meaning", meaning).take();
}

WordFamilyForm WordFamilyForm::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WordFamilyForm");
    WordFamilyForm form;
    form.form = in.required<QString>("form");
    form.kinds = in.valueOr<QStringList>("kinds", {});
    return form;
}

json::Object WordFamilyForm::toJson() const
{
    json::ObjectWriter out;
    out.set("form", form).set("kinds", kinds);
    return out.take();
}

QString WordFamilyForm::toString() const
{
    return RecordText("WordFamilyForm").field("form", form).field("kinds", kinds).take();
}

CommonUsage CommonUsage::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CommonUsage");
    CommonUsage usage;
    usage.expression = in.required<QString>("expression");
    usage.meaning = in.required<QString>("meaning");
    usage.example = in.optional<QString>("example");
    return usage;
}

json::Object CommonUsage::toJson() const
{
    json::ObjectWriter out;
    out.set("expression", expression).set("meaning", meaning).set("example", example);
    return out.take();
}

QString CommonUsage::toString() const
{
    return RecordText("CommonUsage")
        .field("expression", expression)
        .field("meaning", meaning)
        .field("example", example)
        .take();
}

WordRelation WordRelation::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WordRelation");
    WordRelation relation;
    relation.lemma = in.required<QString>("lemma");
    relation.lemmaPos = in.optional<QString>("lemmaPos");
    relation.kinds = in.valueOr<QStringList>("kinds", {});
    relation.phonetic = in.optional<QString>("phonetic");
    relation.familyForms = in.valueOr<QStringList>("familyForms", {});
    relation.familyFormDetails = in.valueOr<QList<WordFamilyForm>>("familyFormDetails", {});
    relation.language = in.optional<QString>("language");
    relation.relationText = in.optional<QString>("relationText");
    relation.patternSpan = in.optional<QString>("patternSpan");
    relation.patternForm = in.optional<QString>("patternForm");
    relation.patternMeaning = in.optional<QString>("patternMeaning");
    relation.patternTailSpan = in.optional<QString>("patternTailSpan");
    relation.patternComponents = in.valueOr<QList<WordRelationComponent>>("patternComponents", {});
    relation.overlappingUsageExpressions =
        in.valueOr<QStringList>("overlappingUsageExpressions", {});
    relation.patternExtras = in.optional<QString>("patternExtras");
    relation.patternTailOnly = in.valueOr<bool>("patternTailOnly", false);
    return relation;
}

json::Object WordRelation::toJson() const
{
    json::ObjectWriter out;
    out.set("lemma", lemma)
        .set("lemmaPos", lemmaPos)
        .set("kinds", kinds)
        .set("phonetic", phonetic)
        .set("familyForms", familyForms)
        .set("familyFormDetails", familyFormDetails)
        .set("language", language)
        .set("relationText", relationText)
        .set("patternSpan", patternSpan)
        .set("patternForm", patternForm)
        .set("patternMeaning", patternMeaning)
        .set("patternTailSpan", patternTailSpan)
        .set("patternComponents", patternComponents)
        .set("overlappingUsageExpressions", overlappingUsageExpressions)
        .set("patternExtras", patternExtras)
        .set("patternTailOnly", patternTailOnly);
    return out.take();
}

QString WordRelation::toString() const
{
    return RecordText("WordRelation")
        .field("lemma", lemma)
        .field("lemmaPos", lemmaPos)
        .field("kinds", kinds)
        .field("phonetic", phonetic)
        .field("familyForms", familyForms)
        .field("familyFormDetails", familyFormDetails)
        .field("language", language)
        .field("relationText", relationText)
        .field("patternSpan", patternSpan)
        .field("patternForm", patternForm)
        .field("patternMeaning", patternMeaning)
        .field("patternTailSpan", patternTailSpan)
        .field("patternComponents", patternComponents)
        .field("overlappingUsageExpressions", overlappingUsageExpressions)
        .field("patternExtras", patternExtras)
        .field("patternTailOnly", patternTailOnly)
        .take();
}

WordTranslate WordTranslate::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WordTranslate");
    WordTranslate translate;
    translate.word = in.required<QString>("word");
    translate.phonetic = in.required<QString>("phonetic");
    translate.partOfSpeech = in.required<QString>("partOfSpeech");
    translate.meaning = in.required<QString>("meaning");
    translate.contextExplanation = in.required<QString>("contextExplanation");
    translate.englishDefinition = in.optional<QString>("englishDefinition");
    translate.chineseMeaning = in.optional<QString>("chineseMeaning");
    translate.isEnglish = in.optional<bool>("isEnglish");
    translate.sourceLanguage = in.optional<QString>("sourceLanguage");
    translate.text = in.optional<QString>("text");
    translate.inputType = in.optional<QString>("inputType");
    translate.lemma = in.optional<QString>("lemma");
    translate.coreMeaning = in.optional<QString>("coreMeaning");
    translate.meaningInContext = in.optional<QString>("meaningInContext");
    translate.structureExplanation = in.optional<QString>("structureExplanation");
    translate.commonUsages = in.valueOr<QList<CommonUsage>>("commonUsages", {});
    translate.learnerTip = in.optional<QString>("learnerTip");
    translate.grammaticalGender = in.optional<QString>("grammaticalGender");
    translate.americanPhonetic = in.optional<QString>("americanPhonetic");
    translate.britishPhonetic = in.optional<QString>("britishPhonetic");
    translate.wordRelation = in.optional<WordRelation>("wordRelation");
    return translate;
}

json::Object WordTranslate::toJson() const
{
    json::ObjectWriter out;
    out.set("word", word)
        .set("phonetic", phonetic)
        .set("partOfSpeech", partOfSpeech)
        .set("meaning", meaning)
        .set("contextExplanation", contextExplanation)
        .set("englishDefinition", englishDefinition)
        .set("chineseMeaning", chineseMeaning)
        .set("isEnglish", isEnglish)
        .set("sourceLanguage", sourceLanguage)
        .set("text", text)
        .set("inputType", inputType)
        .set("lemma", lemma)
        .set("coreMeaning", coreMeaning)
        .set("meaningInContext", meaningInContext)
        .set("structureExplanation", structureExplanation)
        .set("commonUsages", commonUsages)
        .set("learnerTip", learnerTip)
        .set("grammaticalGender", grammaticalGender)
        .set("americanPhonetic", americanPhonetic)
        .set("britishPhonetic", britishPhonetic)
        .set("wordRelation", wordRelation);
    return out.take();
}

QString WordTranslate::toString() const
{
    return RecordText("WordTranslate")
        .field("word", word)
        .field("phonetic", phonetic)
        .field("partOfSpeech", partOfSpeech)
        .field("meaning", meaning)
        .field("contextExplanation", contextExplanation)
        .field("englishDefinition", englishDefinition)
        .field("chineseMeaning", chineseMeaning)
        .field("isEnglish", isEnglish)
        .field("sourceLanguage", sourceLanguage)
        .field("text", text)
        .field("inputType", inputType)
        .field("lemma", lemma)
        .field("coreMeaning", coreMeaning)
        .field("meaningInContext", meaningInContext)
        .field("structureExplanation", structureExplanation)
        .field("commonUsages", commonUsages)
        .field("learnerTip", learnerTip)
        .field("grammaticalGender", grammaticalGender)
        .field("americanPhonetic", americanPhonetic)
        .field("britishPhonetic", britishPhonetic)
        .field("wordRelation", wordRelation)
        .take();
}

namespace {

// The list indexed last, held so that its data cannot be reused by another list while it is
// kept, and its index.
struct TranslateSentenceIndexCache
{
    QMutex mutex;
    QList<TranslateSentence> list;
    QHash<qint64, TranslateSentence> index;
};

TranslateSentenceIndexCache &translateSentenceIndexCache()
{
    static TranslateSentenceIndexCache cache;
    return cache;
}

} // namespace

QHash<qint64, TranslateSentence>
TranslateSentenceIndex::of(const std::optional<QList<TranslateSentence>> &sentences)
{
    if (!sentences || sentences->isEmpty())
        return {};
    TranslateSentenceIndexCache &cache = translateSentenceIndexCache();
    QMutexLocker lock(&cache.mutex);
    if (cache.list.constData() == sentences->constData() && cache.list.size() == sentences->size())
        return cache.index;
    cache.index = translationsBySentenceId(*sentences);
    cache.list = *sentences;
    return cache.index;
}

VELMO_RECORD_HASH(WordRelationComponent)
VELMO_RECORD_HASH(WordFamilyForm)
VELMO_RECORD_HASH(CommonUsage)
VELMO_RECORD_HASH(WordRelation)
VELMO_RECORD_HASH(WordTranslate)

} // namespace velmo
