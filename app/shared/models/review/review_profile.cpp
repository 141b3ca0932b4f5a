#include "shared/models/review/review_profile.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

namespace {

QString freeKindsText(const QList<ReviewFreeKind> &kinds)
{
    QStringList names;
    for (ReviewFreeKind kind : kinds)
        names.append(reviewFreeKindCodec().debugName(kind));
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

const json::EnumCodec<ReviewSentenceCardFront> &reviewSentenceCardFrontCodec()
{
    using Front = ReviewSentenceCardFront;
    static const json::EnumCodec<Front> codec(
        "ReviewSentenceCardFront", {
                                       {Front::audio, "audio", "audio"},
                                       {Front::text, "text", "text"},
                                       {Front::translation, "translation", "translation"},
                                   });
    return codec;
}

const json::EnumCodec<ReviewWordCardFront> &reviewWordCardFrontCodec()
{
    static const json::EnumCodec<ReviewWordCardFront> codec(
        "ReviewWordCardFront", {
                                   {ReviewWordCardFront::word, "word", "word"},
                                   {ReviewWordCardFront::meaning, "meaning", "meaning"},
                               });
    return codec;
}

const json::EnumCodec<ReviewFreeKind> &reviewFreeKindCodec()
{
    static const json::EnumCodec<ReviewFreeKind> codec(
        "ReviewFreeKind", {
                              {ReviewFreeKind::newCards, "newCards", "new"},
                              {ReviewFreeKind::learning, "learning", "learning"},
                              {ReviewFreeKind::familiar, "familiar", "familiar"},
                              {ReviewFreeKind::mastered, "mastered", "mastered"},
                          });
    return codec;
}

QString reviewFreeKindWireText(ReviewFreeKind kind)
{
    return reviewFreeKindCodec().encode(kind);
}

ReviewProfile ReviewProfile::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewProfile");
    ReviewProfile profile;
    profile.dailyNewLimit = in.valueOr<qint64>("dailyNewLimit", 20);
    profile.dailyReviewLimit = in.valueOr<qint64>("dailyReviewLimit", 50);
    profile.desiredRetention = in.valueOr<double>("desiredRetention", 0.9);
    profile.schedulerVersion = in.valueOr<QString>("schedulerVersion", QStringLiteral("fsrs-v6"));
    profile.sentenceCardFront = reviewSentenceCardFrontCodec()
                                    .tryDecodeValue(in.find("sentenceCardFront"))
                                    .value_or(ReviewSentenceCardFront::audio);
    profile.wordCardFront = reviewWordCardFrontCodec()
                                .tryDecodeValue(in.find("wordCardFront"))
                                .value_or(ReviewWordCardFront::word);
    profile.autoPlayAudio = in.valueOr<bool>("autoPlayAudio", false);
    return profile;
}

json::Object ReviewProfile::toJson() const
{
    json::ObjectWriter out;
    out.set("dailyNewLimit", dailyNewLimit)
        .set("dailyReviewLimit", dailyReviewLimit)
        .set("desiredRetention", desiredRetention)
        .set("schedulerVersion", schedulerVersion)
        .set("sentenceCardFront", sentenceCardFront, reviewSentenceCardFrontCodec())
        .set("wordCardFront", wordCardFront, reviewWordCardFrontCodec())
        .set("autoPlayAudio", autoPlayAudio);
    return out.take();
}

QString ReviewProfile::toString() const
{
    return RecordText("ReviewProfile")
        .field("dailyNewLimit", dailyNewLimit)
        .field("dailyReviewLimit", dailyReviewLimit)
        .field("desiredRetention", desiredRetention)
        .field("schedulerVersion", schedulerVersion)
        .field("sentenceCardFront", sentenceCardFront, reviewSentenceCardFrontCodec())
        .field("wordCardFront", wordCardFront, reviewWordCardFrontCodec())
        .field("autoPlayAudio", autoPlayAudio)
        .take();
}

ReviewQueueSummary ReviewQueueSummary::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewQueueSummary");
    ReviewQueueSummary summary;
    summary.totalDue = in.valueOr<qint64>("totalDue", 0);
    summary.totalNew = in.valueOr<qint64>("totalNew", 0);
    summary.totalLearning = in.valueOr<qint64>("totalLearning", 0);
    summary.completedToday = in.valueOr<qint64>("completedToday", 0);
    summary.newCompletedToday = in.valueOr<qint64>("newCompletedToday", 0);
    summary.dailyNewLimit = in.valueOr<qint64>("dailyNewLimit", 20);
    summary.dailyReviewLimit = in.valueOr<qint64>("dailyReviewLimit", 50);
    return summary;
}

json::Object ReviewQueueSummary::toJson() const
{
    json::ObjectWriter out;
    out.set("totalDue", totalDue)
        .set("totalNew", totalNew)
        .set("totalLearning", totalLearning)
        .set("completedToday", completedToday)
        .set("newCompletedToday", newCompletedToday)
        .set("dailyNewLimit", dailyNewLimit)
        .set("dailyReviewLimit", dailyReviewLimit);
    return out.take();
}

QString ReviewQueueSummary::toString() const
{
    return RecordText("ReviewQueueSummary")
        .field("totalDue", totalDue)
        .field("totalNew", totalNew)
        .field("totalLearning", totalLearning)
        .field("completedToday", completedToday)
        .field("newCompletedToday", newCompletedToday)
        .field("dailyNewLimit", dailyNewLimit)
        .field("dailyReviewLimit", dailyReviewLimit)
        .take();
}

json::Object ReviewTodayQueue::toJson() const
{
    json::ObjectWriter out;
    out.set("dueItems", dueItems)
        .set("newItems", newItems)
        .set("summary", summary)
        .set("scope", scope)
        .set("scopeOptions", scopeOptions);
    return out.take();
}

QString ReviewTodayQueue::toString() const
{
    return RecordText("ReviewTodayQueue")
        .field("dueItems", dueItems)
        .field("newItems", newItems)
        .field("summary", summary)
        .field("scope", scope)
        .field("scopeOptions", scopeOptions)
        .take();
}

ReviewWordProgress ReviewWordProgress::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewWordProgress");
    ReviewWordProgress progress;
    progress.newCount = in.valueOr<qint64>("newCount", 0);
    progress.strengthening = in.valueOr<qint64>("strengthening", 0);
    progress.mastered = in.valueOr<qint64>("mastered", 0);
    progress.total = in.valueOr<qint64>("total", 0);
    return progress;
}

json::Object ReviewWordProgress::toJson() const
{
    json::ObjectWriter out;
    out.set("newCount", newCount)
        .set("strengthening", strengthening)
        .set("mastered", mastered)
        .set("total", total);
    return out.take();
}

QString ReviewWordProgress::toString() const
{
    return RecordText("ReviewWordProgress")
        .field("newCount", newCount)
        .field("strengthening", strengthening)
        .field("mastered", mastered)
        .field("total", total)
        .take();
}

ReviewStats ReviewStats::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewStats");
    ReviewStats stats;
    stats.todayDue = in.valueOr<qint64>("todayDue", 0);
    stats.todayCompleted = in.valueOr<qint64>("todayCompleted", 0);
    stats.weekCompleted = in.valueOr<qint64>("weekCompleted", 0);
    stats.streak = in.valueOr<qint64>("streak", 0);
    stats.wordProgress = in.optional<ReviewWordProgress>("wordProgress");
    return stats;
}

json::Object ReviewStats::toJson() const
{
    json::ObjectWriter out;
    out.set("todayDue", todayDue)
        .set("todayCompleted", todayCompleted)
        .set("weekCompleted", weekCompleted)
        .set("streak", streak)
        .set("wordProgress", wordProgress);
    return out.take();
}

QString ReviewStats::toString() const
{
    return RecordText("ReviewStats")
        .field("todayDue", todayDue)
        .field("todayCompleted", todayCompleted)
        .field("weekCompleted", weekCompleted)
        .field("streak", streak)
        .field("wordProgress", wordProgress)
        .take();
}

QString ReviewFreeConfig::toString() const
{
    return RecordText("ReviewFreeConfig")
        .field("count", count)
        .field("kinds", freeKindsText(kinds))
        .take();
}

VELMO_RECORD_HASH(ReviewProfile)
VELMO_RECORD_HASH(ReviewQueueSummary)
VELMO_RECORD_HASH(ReviewTodayQueue)
VELMO_RECORD_HASH(ReviewWordProgress)
VELMO_RECORD_HASH(ReviewStats)
VELMO_RECORD_HASH(ReviewFreeConfig)

} // namespace velmo
