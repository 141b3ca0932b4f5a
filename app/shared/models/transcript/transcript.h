#pragma once

// The transcript: one media item with its transcription state, timed subtitle, translation, the
// user's progress, loop state and subtitle masks, and what it belongs to. The server, the offline
// stores and the screens share its JSON form; every key is written, nulls included.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"
#include "core/time/date_time.h"
#include "shared/models/book.h"
#include "shared/models/collection.h"
#include "shared/models/content_source.h"
#include "shared/models/expression_catalog.h"
#include "shared/models/transcript/listen_media_item.h"
#include "shared/models/transcript/practice.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/models/transcript/transcript_loop_snapshot.h"
#include "shared/models/transcript/transcript_media.h"
#include "shared/models/transcript/transcript_status.h"
#include "shared/models/transcript/transcription_range.h"
#include "shared/models/transcript/translation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <optional>

namespace velmo {

// One day of study statistics, carried unchanged in the server's units.
struct TranscriptStats
{
    qint64 id = 0;
    QString date;
    qint64 totalPlayTime = 0;
    qint64 playCount = 0;
    DateTime createdAt;
    DateTime updatedAt;
    qint64 readingTime = 0;
    qint64 vocabularyReviewTime = 0;
    qint64 watchWithoutSubtitleTime = 0;
    qint64 watchWithSubtitleTime = 0;
    qint64 sentencePracticeTime = 0;
    qint64 listenTime = 0;
    qint64 retellingTime = 0;

    bool operator==(const TranscriptStats &) const = default;
    static TranscriptStats fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptStats &record, size_t seed = 0) noexcept;

// Which of a transcript's mask lists: the normal player's or the full-screen player's.
enum class SubtitleMaskMode { normal, fullscreen };

// A rectangle drawn over the video to hide its subtitles, in logical pixels of the video area,
// measured from its left and bottom edges.
struct SubtitleMask
{
    double left = 0;
    double bottom = 0;
    double height = 0;
    double width = 0;
    qint64 order = 0;

    bool operator==(const SubtitleMask &) const = default;
    static SubtitleMask fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SubtitleMask &record, size_t seed = 0) noexcept;

// Fetching a transcript failed, whatever the reason.
class TranscriptNotFoundException : public std::exception
{
public:
    const char *what() const noexcept override { return "TranscriptNotFoundException"; }
};

struct Transcript
{
    qint64 id = 0;
    QString name;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;
    std::optional<qint64> collectionId;
    std::optional<qint64> contentSourceId;
    std::optional<qint64> contentEpisodeId;
    std::optional<TranscriptionRange> transcriptionRange;
    std::optional<ContentSource> contentSource;
    std::optional<ContentEpisode> contentEpisode;
    TranscriptStatus status = TranscriptStatus::idle;
    std::optional<QString> basePath;
    std::optional<TranscriptSubtitle> subtitle;
    std::optional<QList<SubtitleMask>> subtitleMasks;
    std::optional<QList<SubtitleMask>> fullscreenSubtitleMasks;
    bool showSubtitleMask = false;
    std::optional<QString> translationTargetLanguage;
    std::optional<TranscriptLoopSnapshot> learnConfig;
    std::optional<TranscriptMedia> media;
    std::optional<Translate> translate;
    std::optional<PlayProgress> playProgress;
    std::optional<QList<TranscriptStats>> stats;
    // Free text; the values compared against are "video", "audio", "youtube", "web_article",
    // "epub", "audiobook" and "pdf".
    std::optional<QString> type;
    std::optional<QString> error;
    std::optional<Collection> collection;
    std::optional<QStringList> languageHints;
    // Present on content the server generated from a text; carried unread.
    std::optional<json::SharedObject> generationMeta;
    std::optional<TranscriptBook> book;

    bool operator==(const Transcript &) const = default;
    static Transcript fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;

    // Listening (transcript_derived.cpp). The Opus audio is the media's, else the episode's.
    std::optional<QString> listenOpusUrl() const;
    bool canUseForListen() const;
    std::chrono::seconds listenDuration() const;
    std::optional<QString> playbackAudioUrl() const;
    std::optional<ListenMediaItem>
    toListenMediaItem(const std::optional<QString> &localAudioAddress) const;

    // Language: the first non-blank language hint, trimmed, and its expression catalog entry.
    std::optional<QString> primaryLanguageHint() const;
    std::optional<ExpressionCatalogLanguage> expressionLanguage() const;
    // Null when there is no language hint to judge by.
    std::optional<bool> supportsExpressionHighlights() const;

    // Kind of content.
    bool needsArticleProcessing() const;
    bool isWebArticle() const;
    bool isReaderContent() const;
    bool isRemoteSource() const;

    // Cloud copy of the media.
    bool hasCloudSyncMediaKey() const;
    bool hasPendingCloudSyncUpload() const;

    // The address of the media on its platform.
    std::optional<QString> originalSourceUrl() const;

private:
    std::optional<QString> listenOpusPath() const;
};

size_t qHash(const Transcript &record, size_t seed = 0) noexcept;

} // namespace velmo
