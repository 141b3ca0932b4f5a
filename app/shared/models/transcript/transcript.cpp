#include "shared/models/transcript/transcript.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

TranscriptStats TranscriptStats::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptStats");
    TranscriptStats stats;
    stats.id = in.required<qint64>("id");
    stats.date = in.required<QString>("date");
    stats.totalPlayTime = in.required<qint64>("totalPlayTime");
    stats.playCount = in.required<qint64>("playCount");
    stats.createdAt = in.required<DateTime>("createdAt");
    stats.updatedAt = in.required<DateTime>("updatedAt");
    stats.readingTime = in.valueOr<qint64>("readingTime", 0);
    stats.vocabularyReviewTime = in.valueOr<qint64>("vocabularyReviewTime", 0);
    stats.watchWithoutSubtitleTime = in.valueOr<qint64>("watchWithoutSubtitleTime", 0);
    stats.watchWithSubtitleTime = in.valueOr<qint64>("watchWithSubtitleTime", 0);
    stats.sentencePracticeTime = in.valueOr<qint64>("sentencePracticeTime", 0);
    stats.listenTime = in.valueOr<qint64>("listenTime", 0);
    stats.retellingTime = in.valueOr<qint64>("retellingTime", 0);
    return stats;
}

json::Object TranscriptStats::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("date", date)
        .set("totalPlayTime", totalPlayTime)
        .set("playCount", playCount)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("readingTime", readingTime)
        .set("vocabularyReviewTime", vocabularyReviewTime)
        .set("watchWithoutSubtitleTime", watchWithoutSubtitleTime)
        .set("watchWithSubtitleTime", watchWithSubtitleTime)
        .set("sentencePracticeTime", sentencePracticeTime)
        .set("listenTime", listenTime)
        .set("retellingTime", retellingTime);
    return out.take();
}

QString TranscriptStats::toString() const
{
    return RecordText("TranscriptStats")
        .field("id", id)
        .field("date", date)
        .field("totalPlayTime", totalPlayTime)
        .field("playCount", playCount)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("readingTime", readingTime)
        .field("vocabularyReviewTime", vocabularyReviewTime)
        .field("watchWithoutSubtitleTime", watchWithoutSubtitleTime)
        .field("watchWithSubtitleTime", watchWithSubtitleTime)
        .field("sentencePracticeTime", sentencePracticeTime)
        .field("listenTime", listenTime)
        .field("retellingTime", retellingTime)
        .take();
}

SubtitleMask SubtitleMask::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SubtitleMask");
    SubtitleMask mask;
    mask.left = in.required<double>("left");
    mask.bottom = in.required<double>("bottom");
    mask.height = in.required<double>("height");
    mask.width = in.required<double>("width");
    mask.order = in.valueOr<qint64>("order", 0);
    return mask;
}

json::Object SubtitleMask::toJson() const
{
    json::ObjectWriter out;
    out.set("left", left)
        .set("bottom", bottom)
        .set("height", height)
        .set("width", width)
        .set("order", order);
    return out.take();
}

QString SubtitleMask::toString() const
{
    return RecordText("SubtitleMask")
        .field("left", left)
        .field("bottom", bottom)
        .field("height", height)
        .field("width", width)
        .field("order", order)
        .take();
}

Transcript Transcript::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Transcript");
    Transcript transcript;
    transcript.id = in.required<qint64>("id");
    transcript.name = in.required<QString>("name");
    transcript.createdAt = in.optional<DateTime>("createdAt");
    transcript.updatedAt = in.optional<DateTime>("updatedAt");
    transcript.collectionId = in.optional<qint64>("collectionId");
    transcript.contentSourceId = in.optional<qint64>("contentSourceId");
    transcript.contentEpisodeId = in.optional<qint64>("contentEpisodeId");
    transcript.transcriptionRange = in.optional<TranscriptionRange>("transcriptionRange");
    transcript.contentSource = in.optional<ContentSource>("contentSource");
    transcript.contentEpisode = in.optional<ContentEpisode>("contentEpisode");
    transcript.status = in.valueOr("status", transcriptStatusCodec(), TranscriptStatus::idle);
    transcript.basePath = in.optional<QString>("basePath");
    transcript.subtitle = in.optional<TranscriptSubtitle>("subtitle");
    transcript.subtitleMasks = in.optional<QList<SubtitleMask>>("subtitleMasks");
    transcript.fullscreenSubtitleMasks =
        in.optional<QList<SubtitleMask>>("fullscreenSubtitleMasks");
    transcript.showSubtitleMask = in.valueOr<bool>("showSubtitleMask", false);
    transcript.translationTargetLanguage = in.optional<QString>("translationTargetLanguage");
    transcript.learnConfig = in.optional<TranscriptLoopSnapshot>("learnConfig");
    transcript.media = in.optional<TranscriptMedia>("media");
    transcript.translate = in.optional<Translate>("translate");
    transcript.playProgress = in.optional<PlayProgress>("playProgress");
    transcript.stats = in.optional<QList<TranscriptStats>>("stats");
    transcript.type = in.optional<QString>("type");
    transcript.error = in.optional<QString>("error");
    transcript.collection = in.optional<Collection>("collection");
    transcript.languageHints = in.optional<QStringList>("languageHints");
    transcript.generationMeta = in.optional<json::SharedObject>("generationMeta");
    transcript.book = in.optional<TranscriptBook>("book");
    return transcript;
}

json::Object Transcript::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("name", name)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("collectionId", collectionId)
        .set("contentSourceId", contentSourceId)
        .set("contentEpisodeId", contentEpisodeId)
        .set("transcriptionRange", transcriptionRange)
        .set("contentSource", contentSource)
        .set("contentEpisode", contentEpisode)
        .set("status", status, transcriptStatusCodec())
        .set("basePath", basePath)
        .set("subtitle", subtitle)
        .set("subtitleMasks", subtitleMasks)
        .set("fullscreenSubtitleMasks", fullscreenSubtitleMasks)
        .set("showSubtitleMask", showSubtitleMask)
        .set("translationTargetLanguage", translationTargetLanguage)
        .set("learnConfig", learnConfig)
        .set("media", media)
        .set("translate", translate)
        .set("playProgress", playProgress)
        .set("stats", stats)
        .set("type", type)
        .set("error", error)
        .set("collection", collection)
        .set("languageHints", languageHints)
        .set("generationMeta", generationMeta)
        .set("book", book);
    return out.take();
}

QString Transcript::toString() const
{
    return RecordText("Transcript")
        .field("id", id)
        .field("name", name)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("collectionId", collectionId)
        .field("contentSourceId", contentSourceId)
        .field("contentEpisodeId", contentEpisodeId)
        .field("transcriptionRange", transcriptionRange)
        .field("contentSource", contentSource)
        .field("contentEpisode", contentEpisode)
        .field("status", status, transcriptStatusCodec())
        .field("basePath", basePath)
        .field("subtitle", subtitle)
        .field("subtitleMasks", subtitleMasks)
        .field("fullscreenSubtitleMasks", fullscreenSubtitleMasks)
        .field("showSubtitleMask", showSubtitleMask)
        .field("translationTargetLanguage", translationTargetLanguage)
        .field("learnConfig", learnConfig)
        .field("media", media)
        .field("translate", translate)
        .field("playProgress", playProgress)
        .field("stats", stats)
        .field("type", type)
        .field("error", error)
        .field("collection", collection)
        .field("languageHints", languageHints)
        .field("generationMeta", generationMeta)
        .field("book", book)
        .take();
}

VELMO_RECORD_HASH(TranscriptStats)
VELMO_RECORD_HASH(SubtitleMask)
// Field by field (see record_hash.h).
size_t qHash(const Transcript &record, size_t seed) noexcept
{
    return hashValues(
        seed, record.id, record.name, record.createdAt, record.updatedAt, record.collectionId,
        record.contentSourceId, record.contentEpisodeId, record.transcriptionRange,
        record.contentSource, record.contentEpisode, record.status, record.basePath,
        record.subtitle, record.subtitleMasks, record.fullscreenSubtitleMasks,
        record.showSubtitleMask, record.translationTargetLanguage, record.learnConfig, record.media,
        record.translate, record.playProgress, record.stats, record.type, record.error,
        record.collection, record.languageHints, record.generationMeta, record.book);
}

} // namespace velmo
