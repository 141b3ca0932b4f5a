#include "shared/models/transcript/translation.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

TranslateSentence TranslateSentence::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranslateSentence");
    TranslateSentence sentence;
    sentence.id = in.required<qint64>("id");
    sentence.sentenceId = in.required<qint64>("sentenceId");
    sentence.original = in.required<QString>("original");
    sentence.translated = in.required<QString>("translated");
    sentence.targetLanguage = in.optional<QString>("targetLanguage");
    sentence.userEdited = in.valueOr<bool>("userEdited", false);
    sentence.audioUrl = in.optional<QString>("audioUrl");
    sentence.audioDuration = in.optional<qint64>("audioDuration");
    return sentence;
}

json::Object TranslateSentence::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("sentenceId", sentenceId)
        .set("original", original)
        .set("translated", translated)
        .set("targetLanguage", targetLanguage)
        .set("userEdited", userEdited)
        .set("audioUrl", audioUrl)
        .set("audioDuration", audioDuration);
    return out.take();
}

QString TranslateSentence::toString() const
{
    return RecordText("TranslateSentence")
        .field("id", id)
        .field("sentenceId", sentenceId)
        .field("original", original)
        .field("translated", translated)
        .field("targetLanguage", targetLanguage)
        .field("userEdited", userEdited)
        .field("audioUrl", audioUrl)
        .field("audioDuration", audioDuration)
        .take();
}

Translate Translate::assembled(qint64 transcriptId,
                               const std::optional<QList<TranslateSentence>> &sentences)
{
    Translate translate;
    translate.status = cachedStatus();
    translate.transcriptId = transcriptId;
    translate.sentences = sentences;
    return translate;
}

Translate Translate::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Translate");
    Translate translate;
    translate.id = in.required<qint64>("id");
    translate.status = in.required<QString>("status");
    translate.transcriptId = in.required<qint64>("transcriptId");
    translate.targetLanguage = in.optional<QString>("targetLanguage");
    translate.sentences = in.optional<QList<TranslateSentence>>("sentences");
    translate.fullAudioUrl = in.optional<QString>("fullAudioUrl");
    translate.fullAudioDuration = in.optional<qint64>("fullAudioDuration");
    return translate;
}

json::Object Translate::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("status", status)
        .set("transcriptId", transcriptId)
        .set("targetLanguage", targetLanguage)
        .set("sentences", sentences)
        .set("fullAudioUrl", fullAudioUrl)
        .set("fullAudioDuration", fullAudioDuration);
    return out.take();
}

QString Translate::toString() const
{
    return RecordText("Translate")
        .field("id", id)
        .field("status", status)
        .field("transcriptId", transcriptId)
        .field("targetLanguage", targetLanguage)
        .field("sentences", sentences)
        .field("fullAudioUrl", fullAudioUrl)
        .field("fullAudioDuration", fullAudioDuration)
        .take();
}

QHash<qint64, TranslateSentence> translationsBySentenceId(const QList<TranslateSentence> &sentences)
{
    QHash<qint64, TranslateSentence> index;
    index.reserve(sentences.size());
    for (const TranslateSentence &sentence : sentences) {
        if (!index.contains(sentence.sentenceId))
            index.insert(sentence.sentenceId, sentence);
    }
    return index;
}

VELMO_RECORD_HASH(TranslateSentence)
VELMO_RECORD_HASH(Translate)

} // namespace velmo
