#include "shared/models/user/user_word.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<UserWordType> &userWordTypeCodec()
{
    static const json::EnumCodec<UserWordType> codec("UserWordType",
                                                     {
                                                         {UserWordType::word, "word", "word"},
                                                         {UserWordType::phrase, "phrase", "phrase"},
                                                     });
    return codec;
}

QList<WordFamilyForm> userWordFamilyFormDetailsFromJson(const json::Value &value)
{
    QList<WordFamilyForm> forms;
    if (!value.is_array())
        return forms;
    for (const json::Value &element : value.get_array()) {
        if (element.is_object())
            forms.append(WordFamilyForm::fromJson(element));
    }
    return forms;
}

json::Array userWordFamilyFormDetailsToJson(const QList<WordFamilyForm> &forms)
{
    json::Array array;
    array.reserve(static_cast<size_t>(forms.size()));
    for (const WordFamilyForm &form : forms)
        array.push_back(json::Value(form.toJson()));
    return array;
}

UserWordTranscripts UserWordTranscripts::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "UserWordTranscripts");
    UserWordTranscripts place;
    place.id = in.required<qint64>("id");
    place.transcript = in.optional<Transcript>("transcript");
    place.sentence = in.optional<Sentence>("sentence");
    place.bookKey = in.optional<QString>("bookKey");
    place.chapterHref = in.optional<QString>("chapterHref");
    place.blockKey = in.optional<QString>("blockKey");
    place.blockIndex = in.optional<qint64>("blockIndex");
    place.blockText = in.optional<QString>("blockText");
    place.translateWord = in.optional<WordTranslate>("translateWord");
    place.sentenceTranslation = in.optional<QString>("sentenceTranslation");
    return place;
}

json::Object UserWordTranscripts::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("transcript", transcript)
        .set("sentence", sentence)
        .set("bookKey", bookKey)
        .set("chapterHref", chapterHref)
        .set("blockKey", blockKey)
        .set("blockIndex", blockIndex)
        .set("blockText", blockText)
        .set("translateWord", translateWord)
        .set("sentenceTranslation", sentenceTranslation);
    return out.take();
}

QString UserWordTranscripts::toString() const
{
    return RecordText("UserWordTranscripts")
        .field("id", id)
        .field("transcript", transcript)
        .field("sentence", sentence)
        .field("bookKey", bookKey)
        .field("chapterHref", chapterHref)
        .field("blockKey", blockKey)
        .field("blockIndex", blockIndex)
        .field("blockText", blockText)
        .field("translateWord", translateWord)
        .field("sentenceTranslation", sentenceTranslation)
        .take();
}

UserWord UserWord::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "UserWord");
    UserWord entry;
    entry.id = in.required<qint64>("id");
    entry.word = in.required<QString>("word");
    entry.createdAt = in.required<DateTime>("createdAt");
    entry.updatedAt = in.required<DateTime>("updatedAt");
    entry.type = in.required("type", userWordTypeCodec());
    entry.status = in.valueOr("status", userWordStatusCodec(), UserWordStatus::unmastered);
    entry.language = in.optional<QString>("language");
    entry.sourceCount = in.optional<qint64>("sourceCount");
    entry.definition = in.optional<QString>("definition");
    entry.reviewState = in.optional("reviewState", reviewSchedulerStateCodec());
    entry.nextReviewAt = in.optional<DateTime>("nextReviewAt");
    entry.familyForms = in.valueOr<QStringList>("familyForms", {});
    if (const json::Value *details = in.find("familyFormDetails"))
        entry.familyFormDetails = userWordFamilyFormDetailsFromJson(*details);
    entry.vocabulary = in.optional<Vocabulary>("vocabulary");
    entry.transcripts = in.optional<QList<UserWordTranscripts>>("transcripts");
    return entry;
}

json::Object UserWord::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("word", word)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("type", type, userWordTypeCodec())
        .set("status", status, userWordStatusCodec())
        .set("language", language)
        .set("sourceCount", sourceCount)
        .set("definition", definition)
        .set("reviewState", reviewState, reviewSchedulerStateCodec())
        .set("nextReviewAt", nextReviewAt)
        .set("familyForms", familyForms)
        .set("familyFormDetails", userWordFamilyFormDetailsToJson(familyFormDetails))
        .set("vocabulary", vocabulary)
        .set("transcripts", transcripts);
    return out.take();
}

QString UserWord::toString() const
{
    return RecordText("UserWord")
        .field("id", id)
        .field("word", word)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("type", type, userWordTypeCodec())
        .field("status", status, userWordStatusCodec())
        .field("language", language)
        .field("sourceCount", sourceCount)
        .field("definition", definition)
        .field("reviewState", reviewState, reviewSchedulerStateCodec())
        .field("nextReviewAt", nextReviewAt)
        .field("familyForms", familyForms)
        .field("familyFormDetails", familyFormDetails)
        .field("vocabulary", vocabulary)
        .field("transcripts", transcripts)
        .take();
}

VELMO_RECORD_HASH(UserWordTranscripts)
VELMO_RECORD_HASH(UserWord)

} // namespace velmo
