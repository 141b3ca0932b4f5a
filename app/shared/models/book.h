#pragma once

// A book as the server keeps it: the metadata of a book or web-article transcript
// (`TranscriptBook`, read from a transcript's "book"), the chapters the server divides a book
// transcript into (`BookChapter`) and the saved reading position (`BookProgress`). The overview
// answer that joins them with the transcript is `BookOverview` (book/book_overview.h).

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"
#include "core/time/date_time.h"

#include <QString>
#include <optional>

namespace velmo {

struct TranscriptBook
{
    qint64 id = 0;
    qint64 transcriptId = 0;
    QString title;
    std::optional<QString> author;
    std::optional<QString> publisher;
    std::optional<QString> language;
    std::optional<QString> isbn;
    // The source's own date text.
    std::optional<QString> publishedAt;
    std::optional<qint64> wordCount;
    std::optional<qint64> estimatedReadingMinutes;
    // "web_article" marks an imported web article.
    std::optional<QString> source;
    // The address of an imported web article, for instance.
    std::optional<QString> sourceRef;
    // Metadata the server stores; "missingImages" counts the images an imported article lacks.
    std::optional<json::SharedObject> rawMeta;
    std::optional<QString> coverUrl;
    // Object-storage key of the backed-up book file (EPUB or PDF).
    std::optional<QString> epubStorageKey;
    // Paths of the book file on the device that imported it.
    std::optional<QString> epubDeviceKey;
    std::optional<QString> fileDeviceKey;
    std::optional<QString> bookKey;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;

    bool operator==(const TranscriptBook &) const = default;
    static TranscriptBook fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptBook &record, size_t seed = 0) noexcept;

// One chapter of a book transcript, with the audio the server generates for it. Times are on
// the transcript's timeline.
struct BookChapter
{
    qint64 id = 0;
    qint64 transcriptId = 0;
    qint64 index = 0;
    double startTime = 0;
    double endTime = 0;
    qint64 startSentenceId = 0;
    qint64 endSentenceId = 0;
    std::optional<QString> title;
    std::optional<QString> audioUrl;
    std::optional<double> audioDuration;
    // Processing states in the server's words.
    std::optional<QString> status;
    std::optional<QString> audioStatus;
    std::optional<QString> audioSubtitleUrl;
    std::optional<json::SharedObject> audioGenerationConfig;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;

    bool operator==(const BookChapter &) const = default;
    static BookChapter fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BookChapter &record, size_t seed = 0) noexcept;

// The reading position in a book transcript. A position is saved as one group: the outline
// position (`bookOutlineId`, `bookSentenceIndex`), the local reader's position (the
// `bookLocal...` fields with `bookProgress`), or a page alone (`bookLocalPageIndex`,
// `bookProgress`).
struct BookProgress
{
    qint64 transcriptId = 0;
    std::optional<qint64> bookOutlineId;
    std::optional<qint64> bookSentenceIndex;
    std::optional<QString> bookLocalChapterHref;
    std::optional<qint64> bookLocalChapterIndex;
    std::optional<QString> bookLocalBlockKey;
    std::optional<qint64> bookLocalBlockIndex;
    std::optional<qint64> bookLocalPageIndex;
    std::optional<double> bookLocalScrollOffset;
    std::optional<double> bookProgress;
    std::optional<DateTime> lastPlayedAt;

    bool operator==(const BookProgress &) const = default;
    static BookProgress fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BookProgress &record, size_t seed = 0) noexcept;

} // namespace velmo
