#include "shared/models/review/review.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<ReviewItemType> &reviewItemTypeCodec()
{
    static const json::EnumCodec<ReviewItemType> codec(
        "ReviewItemType", {
                              {ReviewItemType::word, "word", "word"},
                              {ReviewItemType::phrase, "phrase", "phrase"},
                              {ReviewItemType::sentence, "sentence", "sentence"},
                          });
    return codec;
}

const json::EnumCodec<ReviewSourceType> &reviewSourceTypeCodec()
{
    using Source = ReviewSourceType;
    static const json::EnumCodec<Source> codec(
        "ReviewSourceType",
        {
            {Source::wordBookAdd, "wordBookAdd", "word_book_add"},
            {Source::wordRepeatLookup, "wordRepeatLookup", "word_repeat_lookup"},
            {Source::phraseCollect, "phraseCollect", "phrase_collect"},
            {Source::sentenceCollect, "sentenceCollect", "sentence_collect"},
            {Source::dorvekDifficult, "dorvekDifficult", "dorvek_difficult"},
            {Source::manualAddReview, "manualAddReview", "manual_add_review"},
        });
    return codec;
}

const json::EnumCodec<ReviewItemStatus> &reviewItemStatusCodec()
{
    static const json::EnumCodec<ReviewItemStatus> codec(
        "ReviewItemStatus", {
                                {ReviewItemStatus::active, "active", "active"},
                                {ReviewItemStatus::suspended, "suspended", "suspended"},
                                {ReviewItemStatus::archived, "archived", "archived"},
                            });
    return codec;
}

const json::EnumCodec<ReviewSchedulerState> &reviewSchedulerStateCodec()
{
    using State = ReviewSchedulerState;
    static const json::EnumCodec<State> codec("ReviewSchedulerState",
                                              {
                                                  {State::isNew, "isNew", "new"},
                                                  {State::learning, "learning", "learning"},
                                                  {State::review, "review", "review"},
                                                  {State::relearning, "relearning", "relearning"},
                                              });
    return codec;
}

const json::EnumCodec<ReviewExerciseType> &reviewExerciseTypeCodec()
{
    using Type = ReviewExerciseType;
    static const json::EnumCodec<Type> codec(
        "ReviewExerciseType",
        {
            {Type::cloze, "cloze", "cloze"},
            {Type::definitionMatch, "definitionMatch", "definition_match"},
            {Type::sentenceSelection, "sentenceSelection", "sentence_selection"},
        });
    return codec;
}

ReviewPreviewIntervals ReviewPreviewIntervals::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewPreviewIntervals");
    ReviewPreviewIntervals intervals;
    intervals.again = in.required<qint64>("again");
    intervals.hard = in.required<qint64>("hard");
    intervals.good = in.required<qint64>("good");
    return intervals;
}

json::Object ReviewPreviewIntervals::toJson() const
{
    json::ObjectWriter out;
    out.set("again", again).set("hard", hard).set("good", good);
    return out.take();
}

QString ReviewPreviewIntervals::toString() const
{
    return RecordText("ReviewPreviewIntervals")
        .field("again", again)
        .field("hard", hard)
        .field("good", good)
        .take();
}

ReviewItem ReviewItem::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewItem");
    ReviewItem item;
    item.id = in.required<qint64>("id");
    item.userId = in.required<QString>("userId");
    item.itemType = in.required("itemType", reviewItemTypeCodec());
    item.lang = in.required<QString>("lang");
    item.normalizedText = in.required<QString>("normalizedText");
    item.displayText = in.required<QString>("displayText");
    item.sourceType = in.required("sourceType", reviewSourceTypeCodec());
    item.dueAt = in.required<DateTime>("dueAt");
    item.createdAt = in.required<DateTime>("createdAt");
    item.updatedAt = in.required<DateTime>("updatedAt");
    item.frontPayload = in.optional<json::SharedObject>("frontPayload");
    item.backPayload = in.optional<json::SharedObject>("backPayload");
    item.sourceId = in.optional<qint64>("sourceId");
    item.lastReviewedAt = in.optional<DateTime>("lastReviewedAt");
    item.status = in.valueOr("status", reviewItemStatusCodec(), ReviewItemStatus::active);
    item.schedulerState =
        in.valueOr("schedulerState", reviewSchedulerStateCodec(), ReviewSchedulerState::isNew);
    item.reps = in.valueOr<qint64>("reps", 0);
    item.lapses = in.valueOr<qint64>("lapses", 0);
    item.difficulty = in.valueOr<double>("difficulty", 0.0);
    item.stability = in.valueOr<double>("stability", 0.0);
    item.previewIntervals = in.optional<ReviewPreviewIntervals>("previewIntervals");
    return item;
}

json::Object ReviewItem::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("userId", userId)
        .set("itemType", itemType, reviewItemTypeCodec())
        .set("lang", lang)
        .set("normalizedText", normalizedText)
        .set("displayText", displayText)
        .set("sourceType", sourceType, reviewSourceTypeCodec())
        .set("dueAt", dueAt)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("frontPayload", frontPayload)
        .set("backPayload", backPayload)
        .set("sourceId", sourceId)
        .set("lastReviewedAt", lastReviewedAt)
        .set("status", status, reviewItemStatusCodec())
        .set("schedulerState", schedulerState, reviewSchedulerStateCodec())
        .set("reps", reps)
        .set("lapses", lapses)
        .set("difficulty", difficulty)
        .set("stability", stability)
        .set("previewIntervals", previewIntervals);
    return out.take();
}

QString ReviewItem::toString() const
{
    return RecordText("ReviewItem")
        .field("id", id)
        .field("userId", userId)
        .field("itemType", itemType, reviewItemTypeCodec())
        .field("lang", lang)
        .field("normalizedText", normalizedText)
        .field("displayText", displayText)
        .field("sourceType", sourceType, reviewSourceTypeCodec())
        .field("dueAt", dueAt)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("frontPayload", frontPayload)
        .field("backPayload", backPayload)
        .field("sourceId", sourceId)
        .field("lastReviewedAt", lastReviewedAt)
        .field("status", status, reviewItemStatusCodec())
        .field("schedulerState", schedulerState, reviewSchedulerStateCodec())
        .field("reps", reps)
        .field("lapses", lapses)
        .field("difficulty", difficulty)
        .field("stability", stability)
        .field("previewIntervals", previewIntervals)
        .take();
}

ReviewExercise ReviewExercise::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewExercise");
    ReviewExercise exercise;
    exercise.type = in.required("type", reviewExerciseTypeCodec());
    exercise.question = in.required<QString>("question");
    exercise.options = in.required<QStringList>("options");
    exercise.correctIndex = in.required<qint64>("correct_index");
    exercise.explanation = in.required<QString>("explanation");
    return exercise;
}

json::Object ReviewExercise::toJson() const
{
    json::ObjectWriter out;
    out.set("type", type, reviewExerciseTypeCodec())
        .set("question", question)
        .set("options", options)
        .set("correct_index", correctIndex)
        .set("explanation", explanation);
    return out.take();
}

QString ReviewExercise::toString() const
{
    return RecordText("ReviewExercise")
        .field("type", type, reviewExerciseTypeCodec())
        .field("question", question)
        .field("options", options)
        .field("correctIndex", correctIndex)
        .field("explanation", explanation)
        .take();
}

ReviewResult ReviewResult::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewResult");
    ReviewResult result;
    result.item = in.required<ReviewItem>("item");
    result.nextDueAt = in.required<QString>("nextDueAt");
    result.schedulerState = in.required<QString>("schedulerState");
    result.queueRemaining = in.valueOr<qint64>("queueRemaining", 0);
    return result;
}

json::Object ReviewResult::toJson() const
{
    json::ObjectWriter out;
    out.set("item", item)
        .set("nextDueAt", nextDueAt)
        .set("schedulerState", schedulerState)
        .set("queueRemaining", queueRemaining);
    return out.take();
}

QString ReviewResult::toString() const
{
    return RecordText("ReviewResult")
        .field("item", item)
        .field("nextDueAt", nextDueAt)
        .field("schedulerState", schedulerState)
        .field("queueRemaining", queueRemaining)
        .take();
}

VELMO_RECORD_HASH(ReviewPreviewIntervals)
VELMO_RECORD_HASH(ReviewItem)
VELMO_RECORD_HASH(ReviewExercise)
VELMO_RECORD_HASH(ReviewResult)

} // namespace velmo
