#pragma once

// One node of the user's library tree: a folder, a transcript or a followed content source,
// under a parent folder with a sort position, and a backing that sums up what it stands for
// (name, cover, progress, running transcriptions) so the library can show it without loading
// the transcript or the source. The backing is a union tagged by "kind" inside its own object.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"
#include "shared/models/kind_union.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace velmo {

// What an entry stands for; screens rely on this order.
enum class LibraryEntryType { folder, transcript, contentSource };
const json::EnumCodec<LibraryEntryType> &libraryEntryTypeCodec();

// The outside platform of a transcript or source; an unknown name fails the reading.
enum class LibraryEntryPlatform { youtube, bilibili, applePodcast, baiduNetdisk };
const json::EnumCodec<LibraryEntryPlatform> &libraryEntryPlatformCodec();

struct LibraryEntryTranscriptBacking
{
    std::optional<QString> name;
    std::optional<QString> cover;
    // Passed on when the transcript is deleted from the library.
    std::optional<QString> transcriptType;
    // "RUNNING" marks a transcription in progress.
    std::optional<QString> status;
    std::optional<QString> error;
    std::optional<qint64> duration;
    std::optional<bool> completed;
    std::optional<QString> level;
    bool isAiGenerated = false;
    std::optional<LibraryEntryPlatform> platform;
    std::optional<qint64> contentSourceId;
    std::optional<DateTime> lastPlayedAt;
    std::optional<DateTime> transcribedAt;
    // Study times, carried in the server's units.
    std::optional<qint64> totalPlayTime;
    qint64 vocabularyReviewTime = 0;
    qint64 watchWithoutSubtitleTime = 0;
    qint64 watchWithSubtitleTime = 0;
    qint64 sentencePracticeTime = 0;
    qint64 listenTime = 0;
    qint64 retellingTime = 0;
    UnionKindTag kind{QStringLiteral("transcript")};

    bool operator==(const LibraryEntryTranscriptBacking &) const = default;
    static LibraryEntryTranscriptBacking fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LibraryEntryTranscriptBacking &record, size_t seed = 0) noexcept;

struct LibraryEntryContentSourceBacking
{
    std::optional<QString> name;
    std::optional<QString> coverUrl;
    std::optional<qint64> totalEpisodes;
    // Episodes the source had when the user last looked at it.
    std::optional<qint64> lastSeenEpisodeCount;
    std::optional<LibraryEntryPlatform> platform;
    // The source's transcripts whose transcription is in progress.
    QList<qint64> runningTranscriptIds;
    std::optional<DateTime> lastPlayedAt;
    std::optional<DateTime> latestTranscriptCreatedAt;
    std::optional<DateTime> latestTranscribedAt;
    UnionKindTag kind{QStringLiteral("content_source")};

    bool operator==(const LibraryEntryContentSourceBacking &) const = default;
    static LibraryEntryContentSourceBacking fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LibraryEntryContentSourceBacking &record, size_t seed = 0) noexcept;

struct LibraryEntryFolderBacking
{
    std::optional<QString> cover;
    std::optional<DateTime> lastPlayedAt;
    std::optional<DateTime> latestTranscribedAt;
    UnionKindTag kind{QStringLiteral("folder")};

    bool operator==(const LibraryEntryFolderBacking &) const = default;
    static LibraryEntryFolderBacking fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LibraryEntryFolderBacking &record, size_t seed = 0) noexcept;

// The backing of an entry, one of three alternatives chosen by the "kind" of its object
// ("transcript", "content_source", "folder"), independent of the entry's own type.
struct LibraryEntryBacking
{
    using Alternative = std::variant<LibraryEntryTranscriptBacking,
                                     LibraryEntryContentSourceBacking, LibraryEntryFolderBacking>;

    Alternative value;

    LibraryEntryBacking(LibraryEntryTranscriptBacking backing)
        : value(std::move(backing))
    {}
    LibraryEntryBacking(LibraryEntryContentSourceBacking backing)
        : value(std::move(backing))
    {}
    LibraryEntryBacking(LibraryEntryFolderBacking backing)
        : value(std::move(backing))
    {}

    const LibraryEntryTranscriptBacking *transcript() const
    {
        return std::get_if<LibraryEntryTranscriptBacking>(&value);
    }
    const LibraryEntryContentSourceBacking *contentSource() const
    {
        return std::get_if<LibraryEntryContentSourceBacking>(&value);
    }
    const LibraryEntryFolderBacking *folder() const
    {
        return std::get_if<LibraryEntryFolderBacking>(&value);
    }
    // Every alternative has one.
    std::optional<DateTime> lastPlayedAt() const;

    bool operator==(const LibraryEntryBacking &) const = default;
    // Throws UnionTagError for a missing or unknown "kind".
    static LibraryEntryBacking fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LibraryEntryBacking &record, size_t seed = 0) noexcept;

struct LibraryEntry
{
    // The entry's own id, by which it is renamed, moved and deleted.
    qint64 id = 0;
    LibraryEntryType type = LibraryEntryType::folder;
    // Position among the entries of the same parent.
    qint64 sortOrder = 0;
    DateTime createdAt;
    DateTime updatedAt;
    // Null at the root.
    std::optional<qint64> parentId;
    // The folder's collection id, the transcript id or the content source id.
    std::optional<qint64> targetId;
    // The name kept on the entry itself (a folder's name); never taken from the backing.
    std::optional<QString> name;
    std::optional<LibraryEntryBacking> backing;

    // The latest of the creation, the last play and the latest transcription; on a tie the
    // later of those in this order.
    DateTime effectiveSortDate() const;
    // The target of a running transcript, or a source's running transcriptions.
    QList<qint64> runningTranscriptIds() const;
    bool isRunning() const { return !runningTranscriptIds().isEmpty(); }
    // A transcript of a content source, listed under its source rather than at the root.
    bool shouldHideAtRoot() const;

    bool operator==(const LibraryEntry &) const = default;
    static LibraryEntry fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LibraryEntry &record, size_t seed = 0) noexcept;

} // namespace velmo
