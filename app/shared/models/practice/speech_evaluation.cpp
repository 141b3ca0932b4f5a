#include "shared/models/practice/speech_evaluation.h"

#include "core/logging/redaction.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

namespace {

template<typename Link>
json::Object wordLinkJson(const Link &link)
{
    json::ObjectWriter out;
    out.set("first", link.first)
        .set("second", link.second)
        .set("first_phoneme", link.firstPhoneme)
        .set("second_phoneme", link.secondPhoneme)
        .set("linkable_type", link.linkableType);
    return out.take();
}

template<typename Link>
QString wordLinkText(const char *typeName, const Link &link)
{
    return RecordText(typeName)
        .field("first", link.first)
        .field("second", link.second)
        .field("firstPhoneme", link.firstPhoneme)
        .field("secondPhoneme", link.secondPhoneme)
        .field("linkableType", link.linkableType)
        .take();
}

} // namespace

json::Object Phoneme::toJson() const
{
    json::ObjectWriter out;
    out.set("phoneme", phoneme)
        .set("alpha", alpha)
        .set("pronunciation", pronunciation)
        .set("tone", tone);
    return out.take();
}

QString Phoneme::toString() const
{
    return RecordText("Phoneme")
        .field("phoneme", phoneme)
        .field("alpha", alpha)
        .field("pronunciation", pronunciation)
        .field("tone", tone)
        .take();
}

json::Object Phonic::toJson() const
{
    json::ObjectWriter out;
    out.set("spell", spell).set("phoneme", phoneme).set("overall", overall);
    return out.take();
}

QString Phonic::toString() const
{
    return RecordText("Phonic")
        .field("spell", spell)
        .field("phoneme", phoneme)
        .field("overall", overall)
        .take();
}

json::Object StressInfo::toJson() const
{
    json::ObjectWriter out;
    out.set("phonetic", phonetic)
        .set("spell", spell)
        .set("stress", stress)
        .set("ref_stress", refStress)
        .set("overall", overall);
    return out.take();
}

QString StressInfo::toString() const
{
    return RecordText("StressInfo")
        .field("phonetic", phonetic)
        .field("spell", spell)
        .field("stress", stress)
        .field("refStress", refStress)
        .field("overall", overall)
        .take();
}

json::Object PauseInfo::toJson() const
{
    json::ObjectWriter out;
    out.set("duration", duration).set("type", type);
    return out.take();
}

QString PauseInfo::toString() const
{
    return RecordText("PauseInfo").field("duration", duration).field("type", type).take();
}

json::Object ToneStats::toJson() const
{
    json::ObjectWriter out;
    out.set("ref_tone", refTone).set("tone_score", toneScore);
    return out.take();
}

QString ToneStats::toString() const
{
    return RecordText("ToneStats").field("refTone", refTone).field("toneScore", toneScore).take();
}

json::Object WordScore::toJson() const
{
    json::ObjectWriter out;
    out.set("word", word)
        .set("score", score)
        .set("pronunciation", pronunciation)
        .set("tone", tone)
        .set("phonemes", phonemes)
        .set("read_type", readType)
        .set("begin_index", beginIndex)
        .set("phonics", phonics)
        .set("stress", stress)
        .set("pause", pause)
        .set("tone_stats", toneStats)
        .set("linkable", linkable)
        .set("linked", linked)
        .set("linkable_type", linkableType)
        .set("prominence", prominence)
        .set("symbol_pinyin", symbolPinyin);
    return out.take();
}

QString WordScore::toString() const
{
    return RecordText("WordScore")
        .field("word", word)
        .field("score", score)
        .field("pronunciation", pronunciation)
        .field("tone", tone)
        .field("phonemes", phonemes)
        .field("readType", readType)
        .field("beginIndex", beginIndex)
        .field("phonics", phonics)
        .field("stress", stress)
        .field("pause", pause)
        .field("toneStats", toneStats)
        .field("linkable", linkable)
        .field("linked", linked)
        .field("linkableType", linkableType)
        .field("prominence", prominence)
        .field("symbolPinyin", symbolPinyin)
        .take();
}

json::Object LiaisonWord::toJson() const
{
    json::ObjectWriter out;
    out.set("word", word).set("index", index);
    return out.take();
}

QString LiaisonWord::toString() const
{
    return RecordText("LiaisonWord").field("word", word).field("index", index).take();
}

json::Object Liaison::toJson() const
{
    return wordLinkJson(*this);
}

QString Liaison::toString() const
{
    return wordLinkText("Liaison", *this);
}

json::Object Plosion::toJson() const
{
    return wordLinkJson(*this);
}

QString Plosion::toString() const
{
    return wordLinkText("Plosion", *this);
}

json::Object SpeechEvaluationResult::toJson() const
{
    json::ObjectWriter out;
    out.set("overall", overall)
        .set("pronunciation", pronunciation)
        .set("fluency", fluency)
        .set("integrity", integrity)
        .set("words", words)
        .set("liaison", liaison)
        .set("plosion", plosion)
        .set("audioUrl", audioUrl);
    return out.take();
}

QString SpeechEvaluationResult::toString() const
{
    return RecordText("SpeechEvaluationResult")
        .field("overall", overall)
        .field("pronunciation", pronunciation)
        .field("fluency", fluency)
        .field("integrity", integrity)
        .field("words", words)
        .field("liaison", liaison)
        .field("plosion", plosion)
        .field("audioUrl", audioUrl)
        .take();
}

SpeechEvaluationSig SpeechEvaluationSig::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SpeechEvaluationSig");
    SpeechEvaluationSig sig;
    sig.sig = in.required<QString>("sig");
    sig.appKey = in.required<QString>("appKey");
    sig.coreType = in.required<QString>("coreType");
    return sig;
}

json::Object SpeechEvaluationSig::toJson() const
{
    json::ObjectWriter out;
    out.set("sig", sig).set("appKey", appKey).set("coreType", coreType);
    return out.take();
}

QString SpeechEvaluationSig::toString() const
{
    return RecordText("SpeechEvaluationSig")
        .field("sig", redactedValue())
        .field("appKey", redactedValue())
        .field("coreType", coreType)
        .take();
}

VELMO_RECORD_HASH(Phoneme)
VELMO_RECORD_HASH(Phonic)
VELMO_RECORD_HASH(StressInfo)
VELMO_RECORD_HASH(PauseInfo)
VELMO_RECORD_HASH(ToneStats)
VELMO_RECORD_HASH(WordScore)
VELMO_RECORD_HASH(LiaisonWord)
VELMO_RECORD_HASH(Liaison)
VELMO_RECORD_HASH(Plosion)
VELMO_RECORD_HASH(SpeechEvaluationResult)
VELMO_RECORD_HASH(SpeechEvaluationSig)

} // namespace velmo
