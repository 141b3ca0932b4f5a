#include "shared/models/transcript/practice.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<PracticeProgressStep> &practiceProgressStepCodec()
{
    using Step = PracticeProgressStep;
    static const json::EnumCodec<Step> codec(
        "PracticeProgressStep",
        {
            {Step::vocabularyReview, "vocabularyReview", "VOCABULARY_REVIEW"},
            {Step::watchWithoutSubtitle, "watchWithoutSubtitle", "WATCH_WITHOUT_SUBTITLE"},
            {Step::watchWithSubtitle, "watchWithSubtitle", "WATCH_WITH_SUBTITLE"},
            {Step::sentencePractice, "sentencePractice", "SENTENCE_PRACTICE"},
            {Step::completed, "completed", "COMPLETED"},
        });
    return codec;
}

const json::EnumCodec<PracticeProgressStatus> &practiceProgressStatusCodec()
{
    using Status = PracticeProgressStatus;
    static const json::EnumCodec<Status> codec("PracticeProgressStatus",
                                               {
                                                   {Status::idle, "idle", "IDLE"},
                                                   {Status::completed, "completed", "COMPLETED"},
                                                   {Status::skipped, "skipped", "SKIPPED"},
                                               });
    return codec;
}

const json::EnumCodec<MasteryStatus> &masteryStatusCodec()
{
    static const json::EnumCodec<MasteryStatus> codec(
        "MasteryStatus", {
                             {MasteryStatus::mastered, "mastered", "MASTERED"},
                             {MasteryStatus::unmastered, "unmastered", "UNMASTERED"},
                             {MasteryStatus::skipped, "skipped", "SKIPPED"},
                         });
    return codec;
}

bool PracticeProgress::isComplete() const
{
    return currentStep == PracticeProgressStep::completed ||
           (isStepDone(vocabularyReviewStatus) && isStepDone(watchWithoutSubtitleStatus) &&
            isStepDone(watchWithSubtitleStatus) && isStepDone(sentencePracticeStatus));
}

bool PracticeProgress::hasStepHistory() const
{
    return isStepDone(vocabularyReviewStatus) || isStepDone(watchWithoutSubtitleStatus) ||
           isStepDone(watchWithSubtitleStatus) || isStepDone(sentencePracticeStatus);
}

PracticeProgress PracticeProgress::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "PracticeProgress");
    const auto &statuses = practiceProgressStatusCodec();
    PracticeProgress progress;
    progress.transcriptSegmentId = in.required<qint64>("transcriptSegmentId");
    if (const json::Value *step = in.find("currentStep"))
        progress.currentStep = practiceProgressStepCodec().tryDecodeValue(step).value_or(
            PracticeProgressStep::sentencePractice);
    progress.vocabularyReviewStatus =
        in.valueOr("vocabularyReviewStatus", statuses, PracticeProgressStatus::idle);
    progress.watchWithoutSubtitleStatus =
        in.valueOr("watchWithoutSubtitleStatus", statuses, PracticeProgressStatus::idle);
    progress.watchWithSubtitleStatus =
        in.valueOr("watchWithSubtitleStatus", statuses, PracticeProgressStatus::idle);
    progress.sentencePracticeStatus =
        in.valueOr("sentencePracticeStatus", statuses, PracticeProgressStatus::idle);
    progress.completedAt = in.optional<DateTime>("completedAt");
    progress.skippedAt = in.optional<DateTime>("skippedAt");
    progress.startedAt = in.optional<DateTime>("startedAt");
    return progress;
}

json::Object PracticeProgress::toJson() const
{
    const auto &statuses = practiceProgressStatusCodec();
    json::ObjectWriter out;
    out.set("transcriptSegmentId", transcriptSegmentId)
        .set("currentStep", currentStep, practiceProgressStepCodec())
        .set("vocabularyReviewStatus", vocabularyReviewStatus, statuses)
        .set("watchWithoutSubtitleStatus", watchWithoutSubtitleStatus, statuses)
        .set("watchWithSubtitleStatus", watchWithSubtitleStatus, statuses)
        .set("sentencePracticeStatus", sentencePracticeStatus, statuses)
        .set("completedAt", completedAt)
        .set("skippedAt", skippedAt)
        .set("startedAt", startedAt);
    return out.take();
}

QString PracticeProgress::toString() const
{
    const auto &statuses = practiceProgressStatusCodec();
    return RecordText("PracticeProgress")
        .field("transcriptSegmentId", transcriptSegmentId)
        .field("currentStep", currentStep, practiceProgressStepCodec())
        .field("vocabularyReviewStatus", vocabularyReviewStatus, statuses)
        .field("watchWithoutSubtitleStatus", watchWithoutSubtitleStatus, statuses)
        .field("watchWithSubtitleStatus", watchWithSubtitleStatus, statuses)
        .field("sentencePracticeStatus", sentencePracticeStatus, statuses)
        .field("completedAt", completedAt)
        .field("skippedAt", skippedAt)
        .field("startedAt", startedAt)
        .take();
}

VocabularyWords VocabularyWords::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "VocabularyWords");
    VocabularyWords card;
    card.word = in.required<QString>("word");
    card.definition = in.required<QString>("definition");
    card.id = in.optional<qint64>("id");
    card.phonetic = in.optional<QString>("phonetic");
    card.americanPhonetic = in.optional<QString>("americanPhonetic");
    card.britishPhonetic = in.optional<QString>("britishPhonetic");
    card.romaji = in.optional<QString>("romaji");
    card.koreanRomanization = in.optional<QString>("koreanRomanization");
    card.thaiRomanization = in.optional<QString>("thaiRomanization");
    card.example = in.optional<QString>("example");
    card.translation = in.optional<QStringList>("translation");
    card.partOfSpeech = in.optional<QString>("partOfSpeech");
    card.masteryStatus =
        in.valueOr("masteryStatus", masteryStatusCodec(), MasteryStatus::unmastered);
    return card;
}

json::Object VocabularyWords::toJson() const
{
    json::ObjectWriter out;
    out.set("word", word)
        .set("definition", definition)
        .set("id", id)
        .set("phonetic", phonetic)
        .set("americanPhonetic", americanPhonetic)
        .set("britishPhonetic", britishPhonetic)
        .set("romaji", romaji)
        .set("koreanRomanization", koreanRomanization)
        .set("thaiRomanization", thaiRomanization)
        .set("example", example)
        .set("translation", translation)
        .set("partOfSpeech", partOfSpeech)
        .set("masteryStatus", masteryStatus, masteryStatusCodec());
    return out.take();
}

QString VocabularyWords::toString() const
{
    return RecordText("VocabularyWords")
        .field("word", word)
        .field("definition", definition)
        .field("id", id)
        .field("phonetic", phonetic)
        .field("americanPhonetic", americanPhonetic)
        .field("britishPhonetic", britishPhonetic)
        .field("romaji", romaji)
        .field("koreanRomanization", koreanRomanization)
        .field("thaiRomanization", thaiRomanization)
        .field("example", example)
        .field("translation", translation)
        .field("partOfSpeech", partOfSpeech)
        .field("masteryStatus", masteryStatus, masteryStatusCodec())
        .take();
}

PlayProgress PlayProgress::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "PlayProgress");
    PlayProgress progress;
    progress.completed = in.required<bool>("completed");
    progress.position = in.required<qint64>("position");
    progress.lastPlayedAt = in.required<DateTime>("lastPlayedAt");
    progress.createdAt = in.required<DateTime>("createdAt");
    progress.updatedAt = in.required<DateTime>("updatedAt");
    progress.bookOutlineId = in.optional<qint64>("bookOutlineId");
    progress.bookSentenceIndex = in.optional<qint64>("bookSentenceIndex");
    progress.bookLocalChapterHref = in.optional<QString>("bookLocalChapterHref");
    progress.bookLocalChapterIndex = in.optional<qint64>("bookLocalChapterIndex");
    progress.bookLocalBlockKey = in.optional<QString>("bookLocalBlockKey");
    progress.bookLocalBlockIndex = in.optional<qint64>("bookLocalBlockIndex");
    progress.bookLocalPageIndex = in.optional<qint64>("bookLocalPageIndex");
    progress.bookLocalScrollOffset = in.optional<double>("bookLocalScrollOffset");
    progress.bookProgress = in.optional<double>("bookProgress");
    return progress;
}

json::Object PlayProgress::toJson() const
{
    json::ObjectWriter out;
    out.set("completed", completed)
        .set("position", position)
        .set("lastPlayedAt", lastPlayedAt)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("bookOutlineId", bookOutlineId)
        .set("bookSentenceIndex", bookSentenceIndex)
        .set("bookLocalChapterHref", bookLocalChapterHref)
        .set("bookLocalChapterIndex", bookLocalChapterIndex)
        .set("bookLocalBlockKey", bookLocalBlockKey)
        .set("bookLocalBlockIndex", bookLocalBlockIndex)
        .set("bookLocalPageIndex", bookLocalPageIndex)
        .set("bookLocalScrollOffset", bookLocalScrollOffset)
        .set("bookProgress", bookProgress);
    return out.take();
}

QString PlayProgress::toString() const
{
    return RecordText("PlayProgress")
        .field("completed", completed)
        .field("position", position)
        .field("lastPlayedAt", lastPlayedAt)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("bookOutlineId", bookOutlineId)
        .field("bookSentenceIndex", bookSentenceIndex)
        .field("bookLocalChapterHref", bookLocalChapterHref)
        .field("bookLocalChapterIndex", bookLocalChapterIndex)
        .field("bookLocalBlockKey", bookLocalBlockKey)
        .field("bookLocalBlockIndex", bookLocalBlockIndex)
        .field("bookLocalPageIndex", bookLocalPageIndex)
        .field("bookLocalScrollOffset", bookLocalScrollOffset)
        .field("bookProgress", bookProgress)
        .take();
}

VELMO_RECORD_HASH(PracticeProgress)
// Field by field (see record_hash.h).
size_t qHash(const VocabularyWords &record, size_t seed) noexcept
{
    return hashValues(seed, record.word, record.definition, record.id, record.phonetic,
                      record.americanPhonetic, record.britishPhonetic, record.romaji,
                      record.koreanRomanization, record.thaiRomanization, record.example,
                      record.translation, record.partOfSpeech, record.masteryStatus);
}
VELMO_RECORD_HASH(PlayProgress)

} // namespace velmo
