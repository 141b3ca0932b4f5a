#include "shared/models/transcript/sentence_practice.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<SentencePracticeErrorType> &sentencePracticeErrorTypeCodec()
{
    using Type = SentencePracticeErrorType;
    static const json::EnumCodec<Type> codec(
        "SentencePracticeErrorType",
        {
            {Type::mispronunciation, "mispronunciation", "mispronunciation"},
            {Type::missing, "missing", "missing"},
            {Type::extra, "extra", "extra"},
            {Type::other, "other", "other"},
        });
    return codec;
}

SentencePracticePhoneme SentencePracticePhoneme::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentencePracticePhoneme");
    return {in.required<QString>("phoneme"), in.required<QString>("alpha"),
            in.required<double>("pronunciation"), in.optional<qint64>("tone")};
}

json::Object SentencePracticePhoneme::toJson() const
{
    json::ObjectWriter out;
    out.set("phoneme", phoneme)
        .set("alpha", alpha)
        .set("pronunciation", pronunciation)
        .set("tone", tone);
    return out.take();
}

QString SentencePracticePhoneme::toString() const
{
    return RecordText("SentencePracticePhoneme")
        .field("phoneme", phoneme)
        .field("alpha", alpha)
        .field("pronunciation", pronunciation)
        .field("tone", tone)
        .take();
}

SentencePracticePhonic SentencePracticePhonic::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentencePracticePhonic");
    return {in.required<QString>("spell"), in.required<QStringList>("phoneme"),
            in.required<double>("overall")};
}

json::Object SentencePracticePhonic::toJson() const
{
    json::ObjectWriter out;
    out.set("spell", spell).set("phoneme", phoneme).set("overall", overall);
    return out.take();
}

QString SentencePracticePhonic::toString() const
{
    return RecordText("SentencePracticePhonic")
        .field("spell", spell)
        .field("phoneme", phoneme)
        .field("overall", overall)
        .take();
}

SentencePracticeStress SentencePracticeStress::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentencePracticeStress");
    return {in.required<QString>("phonetic"), in.required<QString>("spell"),
            in.required<qint64>("stress"), in.required<qint64>("refStress"),
            in.required<double>("overall")};
}

json::Object SentencePracticeStress::toJson() const
{
    json::ObjectWriter out;
    out.set("phonetic", phonetic)
        .set("spell", spell)
        .set("stress", stress)
        .set("refStress", refStress)
        .set("overall", overall);
    return out.take();
}

QString SentencePracticeStress::toString() const
{
    return RecordText("SentencePracticeStress")
        .field("phonetic", phonetic)
        .field("spell", spell)
        .field("stress", stress)
        .field("refStress", refStress)
        .field("overall", overall)
        .take();
}

SentencePracticePause SentencePracticePause::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentencePracticePause");
    return {in.required<qint64>("duration"), in.required<qint64>("type")};
}

json::Object SentencePracticePause::toJson() const
{
    json::ObjectWriter out;
    out.set("duration", duration).set("type", type);
    return out.take();
}

QString SentencePracticePause::toString() const
{
    return RecordText("SentencePracticePause")
        .field("duration", duration)
        .field("type", type)
        .take();
}

SentencePracticeToneStats SentencePracticeToneStats::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentencePracticeToneStats");
    return {in.required<QString>("refTone"), in.required<double>("toneScore")};
}

json::Object SentencePracticeToneStats::toJson() const
{
    json::ObjectWriter out;
    out.set("refTone", refTone).set("toneScore", toneScore);
    return out.take();
}

QString SentencePracticeToneStats::toString() const
{
    return RecordText("SentencePracticeToneStats")
        .field("refTone", refTone)
        .field("toneScore", toneScore)
        .take();
}

SentencePracticeError SentencePracticeError::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentencePracticeError");
    return {in.required<QString>("word"), in.required<QString>("actual"),
            in.required("errorType", sentencePracticeErrorTypeCodec())};
}

json::Object SentencePracticeError::toJson() const
{
    json::ObjectWriter out;
    out.set("word", word)
        .set("actual", actual)
        .set("errorType", errorType, sentencePracticeErrorTypeCodec());
    return out.take();
}

QString SentencePracticeError::toString() const
{
    return RecordText("SentencePracticeError")
        .field("word", word)
        .field("actual", actual)
        .field("errorType", errorType, sentencePracticeErrorTypeCodec())
        .take();
}

SentencePracticeWordScore SentencePracticeWordScore::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentencePracticeWordScore");
    SentencePracticeWordScore score;
    score.word = in.required<QString>("word");
    score.score = in.required<double>("score");
    score.pronunciation = in.optional<double>("pronunciation");
    score.tone = in.optional<double>("tone");
    score.phonemes = in.optional<QList<SentencePracticePhoneme>>("phonemes");
    score.readType = in.optional<qint64>("readType");
    score.beginIndex = in.optional<qint64>("beginIndex");
    score.phonics = in.optional<QList<SentencePracticePhonic>>("phonics");
    score.stress = in.optional<QList<SentencePracticeStress>>("stress");
    score.pause = in.optional<SentencePracticePause>("pause");
    score.toneStats = in.optional<SentencePracticeToneStats>("toneStats");
    score.linkable = in.optional<qint64>("linkable");
    score.linked = in.optional<qint64>("linked");
    score.linkableType = in.optional<qint64>("linkableType");
    score.prominence = in.optional<qint64>("prominence");
    score.symbolPinyin = in.optional<QString>("symbolPinyin");
    return score;
}

json::Object SentencePracticeWordScore::toJson() const
{
    json::ObjectWriter out;
    out.set("word", word)
        .set("score", score)
        .set("pronunciation", pronunciation)
        .set("tone", tone)
        .set("phonemes", phonemes)
        .set("readType", readType)
        .set("beginIndex", beginIndex)
        .set("phonics", phonics)
        .set("stress", stress)
        .set("pause", pause)
        .set("toneStats", toneStats)
        .set("linkable", linkable)
        .set("linked", linked)
        .set("linkableType", linkableType)
        .set("prominence", prominence)
        .set("symbolPinyin", symbolPinyin);
    return out.take();
}

QString SentencePracticeWordScore::toString() const
{
    return RecordText("SentencePracticeWordScore")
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

SentencePractice SentencePractice::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentencePractice");
    SentencePractice practice;
    practice.sentenceId = in.required<qint64>("sentenceId");
    practice.playCount = in.required<qint64>("playCount");
    practice.recordCount = in.required<qint64>("recordCount");
    practice.createdAt = in.required<DateTime>("createdAt");
    practice.updatedAt = in.required<DateTime>("updatedAt");
    practice.audioUrl = in.optional<QString>("audioUrl");
    practice.recognizedText = in.optional<QString>("recognizedText");
    practice.correctText = in.optional<QString>("correctText");
    practice.accuracy = in.optional<double>("accuracy");
    practice.pronunciation = in.optional<double>("pronunciation");
    practice.fluency = in.optional<double>("fluency");
    practice.errors = in.optional<QList<SentencePracticeError>>("errors");
    practice.wordScores = in.optional<QList<SentencePracticeWordScore>>("wordScores");
    practice.previousWordScores =
        in.optional<QList<SentencePracticeWordScore>>("previousWordScores");
    practice.previousAccuracy = in.optional<double>("previousAccuracy");
    practice.evaluationMeta = in.optional<json::SharedObject>("evaluationMeta");
    return practice;
}

json::Object SentencePractice::toJson() const
{
    json::ObjectWriter out;
    out.set("sentenceId", sentenceId)
        .set("playCount", playCount)
        .set("recordCount", recordCount)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("audioUrl", audioUrl)
        .set("recognizedText", recognizedText)
        .set("correctText", correctText)
        .set("accuracy", accuracy)
        .set("pronunciation", pronunciation)
        .set("fluency", fluency)
        .set("errors", errors)
        .set("wordScores", wordScores)
        .set("previousWordScores", previousWordScores)
        .set("previousAccuracy", previousAccuracy)
        .set("evaluationMeta", evaluationMeta);
    return out.take();
}

QString SentencePractice::toString() const
{
    return RecordText("SentencePractice")
        .field("sentenceId", sentenceId)
        .field("playCount", playCount)
        .field("recordCount", recordCount)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("audioUrl", audioUrl)
        .field("recognizedText", recognizedText)
        .field("correctText", correctText)
        .field("accuracy", accuracy)
        .field("pronunciation", pronunciation)
        .field("fluency", fluency)
        .field("errors", errors)
        .field("wordScores", wordScores)
        .field("previousWordScores", previousWordScores)
        .field("previousAccuracy", previousAccuracy)
        .field("evaluationMeta", evaluationMeta)
        .take();
}

VELMO_RECORD_HASH(SentencePracticePhoneme)
VELMO_RECORD_HASH(SentencePracticePhonic)
VELMO_RECORD_HASH(SentencePracticeStress)
VELMO_RECORD_HASH(SentencePracticePause)
VELMO_RECORD_HASH(SentencePracticeToneStats)
VELMO_RECORD_HASH(SentencePracticeError)
VELMO_RECORD_HASH(SentencePracticeWordScore)
VELMO_RECORD_HASH(SentencePractice)

} // namespace velmo
