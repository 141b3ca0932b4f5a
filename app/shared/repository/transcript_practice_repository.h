#pragma once

// The practice of a transcript under the prefix "/transcript-practice": where it resumes and the
// practice progress of a learning segment. Failures throw fixed codes, never the server's
// message.

#include "core/api_client/repository_frame.h"
#include "shared/models/transcript/practice.h"
#include "shared/models/transcript/practice_resume.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class TranscriptPracticeRepository : public Repository
{
public:
    explicit TranscriptPracticeRepository(ApiClient &client,
                                          QString prefix = QStringLiteral("/transcript-practice"))
        : Repository(std::move(prefix), client)
    {}

    // PUT <prefix>/resume/<id> with the cursor's JSON. Throws "FAILED_TO_SAVE_PRACTICE_RESUME".
    QCoro::Task<void> saveResume(qint64 transcriptId, PracticeResumeCursor cursor) const;
    // GET <prefix>/resume/<id>: the cursor, or nothing for null data. Throws
    // "FAILED_TO_GET_PRACTICE_RESUME".
    QCoro::Task<std::optional<PracticeResumeCursor>> getResume(qint64 transcriptId) const;
    // PATCH <prefix>/<id>/progress with the changed fields as the body: the segment's progress,
    // or nothing for null data. Throws "FAILED_TO_UPDATE_PRACTICE_PROGRESS".
    QCoro::Task<std::optional<PracticeProgress>> updatePracticeProgress(qint64 segmentId,
                                                                        json::Object changes) const;
};

} // namespace velmo
