#include "shared/models/book.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

TranscriptBook TranscriptBook::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptBook");
    TranscriptBook book;
    book.id = in.required<qint64>("id");
    book.transcriptId = in.required<qint64>("transcriptId");
    book.title = in.required<QString>("title");
    book.author = in.optional<QString>("author");
    book.publisher = in.optional<QString>("publisher");
    book.language = in.optional<QString>("language");
    book.isbn = in.optional<QString>("isbn");
    book.publishedAt = in.optional<QString>("publishedAt");
    book.wordCount = in.optional<qint64>("wordCount");
    book.estimatedReadingMinutes = in.optional<qint64>("estimatedReadingMinutes");
    book.source = in.optional<QString>("source");
    book.sourceRef = in.optional<QString>("sourceRef");
    book.rawMeta = in.optional<json::SharedObject>("rawMeta");
    book.coverUrl = in.optional<QString>("coverUrl");
    book.epubStorageKey = in.optional<QString>("epubStorageKey");
    book.epubDeviceKey = in.optional<QString>("epubDeviceKey");
    book.fileDeviceKey = in.optional<QString>("fileDeviceKey");
    book.bookKey = in.optional<QString>("bookKey");
    book.createdAt = in.optional<DateTime>("createdAt");
    book.updatedAt = in.optional<DateTime>("updatedAt");
    return book;
}

json::Object TranscriptBook::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("transcriptId", transcriptId)
        .set("title", title)
        .set("author", author)
        .set("publisher", publisher)
        .set("language", language)
        .set("isbn", isbn)
        .set("publishedAt", publishedAt)
        .set("wordCount", wordCount)
        .set("estimatedReadingMinutes", estimatedReadingMinutes)
        .set("source", source)
        .set("sourceRef", sourceRef)
        .set("rawMeta", rawMeta)
        .set("coverUrl", coverUrl)
        .set("epubStorageKey", epubStorageKey)
        .set("epubDeviceKey", epubDeviceKey)
        .set("fileDeviceKey", fileDeviceKey)
        .set("bookKey", bookKey)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt);
    return out.take();
}

QString TranscriptBook::toString() const
{
    return RecordText("TranscriptBook")
        .field("id", id)
        .field("transcriptId", transcriptId)
        .field("title", title)
        .field("author", author)
        .field("publisher", publisher)
        .field("language", language)
        .field("isbn", isbn)
        .field("publishedAt", publishedAt)
        .field("wordCount", wordCount)
        .field("estimatedReadingMinutes", estimatedReadingMinutes)
        .field("source", source)
        .field("sourceRef", sourceRef)
        .field("rawMeta", rawMeta)
        .field("coverUrl", coverUrl)
        .field("epubStorageKey", epubStorageKey)
        .field("epubDeviceKey", epubDeviceKey)
        .field("fileDeviceKey", fileDeviceKey)
        .field("bookKey", bookKey)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .take();
}

BookChapter BookChapter::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BookChapter");
    BookChapter chapter;
    chapter.id = in.required<qint64>("id");
    chapter.transcriptId = in.required<qint64>("transcriptId");
    chapter.index = in.required<qint64>("index");
    chapter.startTime = in.required<double>("startTime");
    chapter.endTime = in.required<double>("endTime");
    chapter.startSentenceId = in.required<qint64>("startSentenceId");
    chapter.endSentenceId = in.required<qint64>("endSentenceId");
    chapter.title = in.optional<QString>("title");
    chapter.audioUrl = in.optional<QString>("audioUrl");
    chapter.audioDuration = in.optional<double>("audioDuration");
    chapter.status = in.optional<QString>("status");
    chapter.audioStatus = in.optional<QString>("audioStatus");
    chapter.audioSubtitleUrl = in.optional<QString>("audioSubtitleUrl");
    chapter.audioGenerationConfig = in.optional<json::SharedObject>("audioGenerationConfig");
    chapter.createdAt = in.optional<DateTime>("createdAt");
    chapter.updatedAt = in.optional<DateTime>("updatedAt");
    return chapter;
}

json::Object BookChapter::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("transcriptId", transcriptId)
        .set("index", index)
        .set("startTime", startTime)
        .set("endTime", endTime)
        .set("startSentenceId", startSentenceId)
        .set("endSentenceId", endSentenceId)
        .set("title", title)
        .set("audioUrl", audioUrl)
        .set("audioDuration", audioDuration)
        .set("status", status)
        .set("audioStatus", audioStatus)
        .set("audioSubtitleUrl", audioSubtitleUrl)
        .set("audioGenerationConfig", audioGenerationConfig)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt);
    return out.take();
}

QString BookChapter::toString() const
{
    return RecordText("BookChapter")
        .field("id", id)
        .field("transcriptId", transcriptId)
        .field("index", index)
        .field("startTime", startTime)
        .field("endTime", endTime)
        .field("startSentenceId", startSentenceId)
        .field("endSentenceId", endSentenceId)
        .field("title", title)
        .field("audioUrl", audioUrl)
        .field("audioDuration", audioDuration)
        .field("status", status)
        .field("audioStatus", audioStatus)
        .field("audioSubtitleUrl", audioSubtitleUrl)
        .field("audioGenerationConfig", audioGenerationConfig)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .take();
}

BookProgress BookProgress::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BookProgress");
    BookProgress progress;
    progress.transcriptId = in.required<qint64>("transcriptId");
    progress.bookOutlineId = in.optional<qint64>("bookOutlineId");
    progress.bookSentenceIndex = in.optional<qint64>("bookSentenceIndex");
    progress.bookLocalChapterHref = in.optional<QString>("bookLocalChapterHref");
    progress.bookLocalChapterIndex = in.optional<qint64>("bookLocalChapterIndex");
    progress.bookLocalBlockKey = in.optional<QString>("bookLocalBlockKey");
    progress.bookLocalBlockIndex = in.optional<qint64>("bookLocalBlockIndex");
    progress.bookLocalPageIndex = in.optional<qint64>("bookLocalPageIndex");
    progress.bookLocalScrollOffset = in.optional<double>("bookLocalScrollOffset");
    progress.bookProgress = in.optional<double>("bookProgress");
    progress.lastPlayedAt = in.optional<DateTime>("lastPlayedAt");
    return progress;
}

json::Object BookProgress::toJson() const
{
    json::ObjectWriter out;
    out.set("transcriptId", transcriptId)
        .set("bookOutlineId", bookOutlineId)
        .set("bookSentenceIndex", bookSentenceIndex)
        .set("bookLocalChapterHref", bookLocalChapterHref)
        .set("bookLocalChapterIndex", bookLocalChapterIndex)
        .set("bookLocalBlockKey", bookLocalBlockKey)
        .set("bookLocalBlockIndex", bookLocalBlockIndex)
        .set("bookLocalPageIndex", bookLocalPageIndex)
        .set("bookLocalScrollOffset", bookLocalScrollOffset)
        .set("bookProgress", bookProgress)
        .set("lastPlayedAt", lastPlayedAt);
    return out.take();
}

QString BookProgress::toString() const
{
    return RecordText("BookProgress")
        .field("transcriptId", transcriptId)
        .field("bookOutlineId", bookOutlineId)
        .field("bookSentenceIndex", bookSentenceIndex)
        .field("bookLocalChapterHref", bookLocalChapterHref)
        .field("bookLocalChapterIndex", bookLocalChapterIndex)
        .field("bookLocalBlockKey", bookLocalBlockKey)
        .field("bookLocalBlockIndex", bookLocalBlockIndex)
        .field("bookLocalPageIndex", bookLocalPageIndex)
        .field("bookLocalScrollOffset", bookLocalScrollOffset)
        .field("bookProgress", bookProgress)
        .field("lastPlayedAt", lastPlayedAt)
        .take();
}

VELMO_RECORD_HASH(TranscriptBook)
VELMO_RECORD_HASH(BookChapter)
VELMO_RECORD_HASH(BookProgress)

} // namespace velmo
