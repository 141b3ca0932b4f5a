#pragma once

// The media record of a transcript under the prefix "/transcript-media".

#include "core/api_client/repository_frame.h"
#include "shared/models/transcript/transcript_media.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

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
};

} // namespace velmo
