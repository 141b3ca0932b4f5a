#pragma once

// A learner's report about the vocabulary data shown for a word, with a snapshot of what was
// shown. The path is whole (no prefix); a failure throws PlainException with its message alone.

#include "core/api_client/repository_frame.h"
#include "shared/models/word/vocabulary_feedback.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

struct VocabularyFeedbackReport
{
    QString word;
    // One per opening of the feedback sheet: a random version 4 UUID.
    QString requestId;
    QList<VocabularyFeedbackType> types;
    // What the learner saw, sent unchanged.
    json::Object snapshot;
    std::optional<QString> language;
    std::optional<QString> note;
    std::optional<qint64> transcriptId;
    std::optional<qint64> sentenceId;
    std::optional<qint64> wordIndex;
    std::optional<QString> blockKey;
    std::optional<QString> sentence;
};

class VocabularyFeedbackRepository : public Repository
{
public:
    // No prefix: each operation names its whole path.
    explicit VocabularyFeedbackRepository(ApiClient &client)
        : Repository(QString(), client)
    {}

    // POST /vocabulary-feedback with `requestId`, `word`, `types` (wire texts), `snapshot`, then
    // each optional value that is given: `language`, `note`, `transcriptId`, `sentenceId`,
    // `wordIndex`, `blockKey`, `sentence`.
    QCoro::Task<void> submit(VocabularyFeedbackReport report) const;

    static json::Object reportBody(const VocabularyFeedbackReport &report);
};

} // namespace velmo
