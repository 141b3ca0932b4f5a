#include "shared/models/transcript/subtitle.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "core/utils/white_space.h"

namespace velmo {

const json::EnumCodec<SemanticBlockRole> &semanticBlockRoleCodec()
{
    static const json::EnumCodec<SemanticBlockRole> codec(
        "SemanticBlockRole", {
                                 {SemanticBlockRole::subject, "subject", "subject"},
                                 {SemanticBlockRole::predicate, "predicate", "predicate"},
                                 {SemanticBlockRole::object, "object", "object"},
                                 {SemanticBlockRole::modifier, "modifier", "modifier"},
                             });
    return codec;
}

QString Word::trimText() const
{
    return trimWhiteSpace(text);
}

Word Word::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Word");
    Word word;
    word.text = in.required<QString>("text");
    word.beginTime = in.required<double>("begin_time");
    word.endTime = in.required<double>("end_time");
    word.punctuation = in.required<QString>("punctuation");
    word.id = in.optional<QString>("id");
    word.pos = in.optional<QString>("pos");
    word.reading = in.optional<QString>("reading");
    word.pinyin = in.optional<QString>("pinyin");
    word.jyutping = in.optional<QString>("jyutping");
    word.pronunciation = in.optional<QString>("pronunciation");
    word.romaji = in.optional<QString>("romaji");
    word.koreanRomanization = in.optional<QString>("koreanRomanization");
    word.thaiRomanization = in.optional<QString>("thaiRomanization");
    word.americanPhonetic = in.optional<QString>("americanPhonetic");
    word.britishPhonetic = in.optional<QString>("britishPhonetic");
    word.posTag = in.optional<QString>("posTag");
    word.chunkId = in.optional<qint64>("chunkId");
    word.chunkType = in.optional<QString>("chunkType");
    return word;
}

json::Object Word::toJson() const
{
    json::ObjectWriter out;
    out.set("text", text)
        .set("begin_time", beginTime)
        .set("end_time", endTime)
        .set("punctuation", punctuation)
        .set("id", id)
        .set("pos", pos)
        .set("reading", reading)
        .set("pinyin", pinyin)
        .set("jyutping", jyutping)
        .set("pronunciation", pronunciation)
        .set("romaji", romaji)
        .set("koreanRomanization", koreanRomanization)
        .set("thaiRomanization", thaiRomanization)
        .set("americanPhonetic", americanPhonetic)
        .set("britishPhonetic", britishPhonetic)
        .set("posTag", posTag)
        .set("chunkId", chunkId)
        .set("chunkType", chunkType);
    return out.take();
}

QString Word::toString() const
{
    return RecordText("Word")
        .field("text", text)
        .field("beginTime", beginTime)
        .field("endTime", endTime)
        .field("punctuation", punctuation)
        .field("id", id)
        .field("pos", pos)
        .field("reading", reading)
        .field("pinyin", pinyin)
        .field("jyutping", jyutping)
        .field("pronunciation", pronunciation)
        .field("romaji", romaji)
        .field("koreanRomanization", koreanRomanization)
        .field("thaiRomanization", thaiRomanization)
        .field("americanPhonetic", americanPhonetic)
        .field("britishPhonetic", britishPhonetic)
        .field("posTag", posTag)
        .field("chunkId", chunkId)
        .field("chunkType", chunkType)
        .take();
}

SemanticBlock SemanticBlock::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SemanticBlock");
    SemanticBlock block;
    block.role = in.required("role", semanticBlockRoleCodec());
    block.text = in.required<QString>("text");
    block.beginTime = in.required<double>("beginTime");
    block.endTime = in.required<double>("endTime");
    block.beginWordId = in.required<QString>("beginWordId");
    block.endWordId = in.required<QString>("endWordId");
    return block;
}

json::Object SemanticBlock::toJson() const
{
    json::ObjectWriter out;
    out.set("role", role, semanticBlockRoleCodec())
        .set("text", text)
        .set("beginTime", beginTime)
        .set("endTime", endTime)
        .set("beginWordId", beginWordId)
        .set("endWordId", endWordId);
    return out.take();
}

QString SemanticBlock::toString() const
{
    return RecordText("SemanticBlock")
        .field("role", role, semanticBlockRoleCodec())
        .field("text", text)
        .field("beginTime", beginTime)
        .field("endTime", endTime)
        .field("beginWordId", beginWordId)
        .field("endWordId", endWordId)
        .take();
}

Sentence Sentence::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Sentence");
    Sentence sentence;
    sentence.id = in.required<qint64>("id");
    sentence.beginTime = in.required<double>("beginTime");
    sentence.endTime = in.required<double>("endTime");
    sentence.text = in.required<QString>("text");
    sentence.sentenceId = in.required<qint64>("sentenceId");
    sentence.transcriptId = in.required<qint64>("transcriptId");
    sentence.words = in.required<QList<Word>>("words");
    sentence.semanticBlocks = in.optional<QList<SemanticBlock>>("semanticBlocks");
    sentence.speakerId = in.optional<qint64>("speakerId");
    sentence.showTranslate = in.valueOr<bool>("showTranslate", false);
    sentence.showSubtitle = in.valueOr<bool>("showSubtitle", false);
    return sentence;
}

json::Object Sentence::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("beginTime", beginTime)
        .set("endTime", endTime)
        .set("text", text)
        .set("sentenceId", sentenceId)
        .set("transcriptId", transcriptId)
        .set("words", words)
        .set("semanticBlocks", semanticBlocks)
        .set("speakerId", speakerId)
        .set("showTranslate", showTranslate)
        .set("showSubtitle", showSubtitle);
    return out.take();
}

QString Sentence::toString() const
{
    return RecordText("Sentence")
        .field("id", id)
        .field("beginTime", beginTime)
        .field("endTime", endTime)
        .field("text", text)
        .field("sentenceId", sentenceId)
        .field("transcriptId", transcriptId)
        .field("words", words)
        .field("semanticBlocks", semanticBlocks)
        .field("speakerId", speakerId)
        .field("showTranslate", showTranslate)
        .field("showSubtitle", showSubtitle)
        .take();
}

TranscriptSubtitle TranscriptSubtitle::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptSubtitle");
    TranscriptSubtitle subtitle;
    subtitle.id = in.required<qint64>("id");
    subtitle.taskId = in.required<QString>("taskId");
    subtitle.createdAt = in.required<DateTime>("createdAt");
    subtitle.updatedAt = in.required<DateTime>("updatedAt");
    subtitle.text = in.optional<QString>("text");
    subtitle.sentences = in.optional<QList<Sentence>>("sentences");
    subtitle.level = in.optional<QString>("level");
    subtitle.speakerNames = in.optional<StringMap>("speakerNames");
    return subtitle;
}

json::Object TranscriptSubtitle::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("taskId", taskId)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("text", text)
        .set("sentences", sentences)
        .set("level", level)
        .set("speakerNames", speakerNames);
    return out.take();
}

QString TranscriptSubtitle::toString() const
{
    return RecordText("TranscriptSubtitle")
        .field("id", id)
        .field("taskId", taskId)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("text", text)
        .field("sentences", sentences)
        .field("level", level)
        .field("speakerNames", speakerNames)
        .take();
}

QList<WordChunk> WordChunk::fromWords(const QList<Word> &words)
{
    QList<WordChunk> chunks;
    for (const Word &word : words) {
        if (!word.chunkId)
            continue;
        auto chunk = std::find_if(chunks.begin(), chunks.end(), [&](const WordChunk &candidate) {
            return candidate.chunkId == *word.chunkId;
        });
        if (chunk == chunks.end())
            chunks.append(
                {*word.chunkId, word.chunkType.value_or(QStringLiteral("other")), {word}});
        else
            chunk->words.append(word);
    }
    return chunks;
}

json::Object WordChunk::toJson() const
{
    json::ObjectWriter out;
    out.set("chunkId", chunkId).set("chunkType", chunkType).set("words", words);
    return out.take();
}

QString WordChunk::toString() const
{
    return RecordText("WordChunk")
        .field("chunkId", chunkId)
        .field("chunkType", chunkType)
        .field("words", words)
        .take();
}

VELMO_RECORD_HASH(Word)
VELMO_RECORD_HASH(SemanticBlock)
VELMO_RECORD_HASH(Sentence)
VELMO_RECORD_HASH(TranscriptSubtitle)
VELMO_RECORD_HASH(WordChunk)

} // namespace velmo
