#pragma once

// The background upload queue's records: one entry per transcript whose own media file is copied
// to object storage, with the parts of its open multipart upload. The queue is kept as JSON in the
// persisted-state store; every key is always written, absent values as null.

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmo {

enum class BackgroundUploadStatus { idle, uploading, completed, failed };

// "idle", "uploading", "completed", "failed".
QString backgroundUploadStatusName(BackgroundUploadStatus status);

// One part of an open multipart upload that the store accepted.
struct BackgroundUploadPartInfo
{
    // Without double quotes.
    QString eTag;
    // When the part finished, UTC ISO-8601.
    QString lastModified;
    qint64 partNumber = 0;
    qint64 size = 0;

    bool operator==(const BackgroundUploadPartInfo &) const = default;

    // All four keys are required; the numbers are truncated to integers.
    static BackgroundUploadPartInfo fromJson(const json::Value &value);
    json::Object toJson() const;
};
size_t qHash(const BackgroundUploadPartInfo &record, size_t seed = 0) noexcept;
QString toString(const BackgroundUploadPartInfo &part);

// One queued upload of a transcript's source file.
struct BackgroundUploadFileInfo
{
    // New at every start, kept through resumes.
    QString id;
    // The transcript's id in decimal.
    QString transcriptId;
    // The source file; empty while it still has to be fetched again.
    QString filePath;
    QString fileName;
    // The transcript's folder segment of object keys.
    QString basePath;
    // The file actually uploaded: the source or a remuxed copy.
    std::optional<QString> preparedFilePath;
    bool preparationComplete = false;
    bool ownsPreparedFile = false;
    std::optional<qint64> preparedFileSize;
    std::optional<qint64> preparedFileModifiedMillis;
    BackgroundUploadStatus status = BackgroundUploadStatus::idle;
    // 0..1.
    double progress = 0.0;
    std::optional<QString> uploadId;
    // In the order the parts finished.
    QList<BackgroundUploadPartInfo> partList;
    // A failure code, a deferral code, or a deferral code, ":" and a failure code.
    std::optional<QString> error;

    bool operator==(const BackgroundUploadFileInfo &) const = default;

    // The five texts are required; the others read their defaults when absent or null. A status
    // other than the four names throws.
    static BackgroundUploadFileInfo fromJson(const json::Value &value);
    json::Object toJson() const;
};
size_t qHash(const BackgroundUploadFileInfo &record, size_t seed = 0) noexcept;
QString toString(const BackgroundUploadFileInfo &entry);

struct BackgroundUploadState
{
    QList<BackgroundUploadFileInfo> fileList;

    bool operator==(const BackgroundUploadState &) const = default;

    // {"fileList": [...]}. A value without a "fileList" list throws; an entry that cannot be read
    // is dropped alone (logged), so one damaged entry never costs the other uploads.
    static BackgroundUploadState fromJson(const json::Value &value);
    json::Object toJson() const;
};
size_t qHash(const BackgroundUploadState &record, size_t seed = 0) noexcept;
QString toString(const BackgroundUploadState &state);

} // namespace velmo
