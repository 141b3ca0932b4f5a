#pragma once

// The media record of a transcript under the prefix "/transcript-media".

#include "core/api_client/repository_frame.h"
#include "shared/models/transcript/transcript_media.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The changes of a media update; every value left out is sent as null.
struct TranscriptMediaUpdate
{
    // The object key of the uploaded video or audio, under the key of the media's kind.
    std::optional<QString> video;
    std::optional<QString> audio;
    // "SUCCEEDED" once the upload has finished.
    std::optional<QString> status;
    // The multipart upload, as soon as it has started.
    std::optional<QString> uploadId;
    // Where the media file lies on this computer.
    std::optional<QString> localFilePath;
};

class TranscriptMediaRepository : public Repository
{
public:
    explicit TranscriptMediaRepository(ApiClient &client,
                                       QString prefix = QStringLiteral("/transcript-media"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/transcript/<id>: the media record, or nothing for null data. Throws
    // PlainException with the failure's message, or "Failed to fetch transcript media".
    QCoro::Task<std::optional<TranscriptMedia>> fetchByTranscriptId(qint64 transcriptId) const;
    // PATCH <prefix>/<id> with `video`, `audio`, `status`, `uploadId`, `filePath` (always null)
    // and `localFilePath`: the updated media record. Throws the failure's message or "Failed to
    // update transcript media".
    QCoro::Task<TranscriptMedia> update(qint64 transcriptId, TranscriptMediaUpdate update) const;
};

} // namespace velmo
