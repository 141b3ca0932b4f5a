#pragma once

// Speaking practice and retelling under the prefix "/transcript-practice": the signed start
// parameters of the speech evaluator (reused while fresh), recordings scored by the server or
// reported after scoring on this device, the practice progress, vocabulary cards and saved
// sentence results of segments, where practice resumes, and the retelling session with its coach
// voices. Most failures throw fixed UPPER_SNAKE codes; the header of each operation says which
// keep the server's message.

#include "core/api_client/repository_frame.h"
#include "core/time/server_clock.h"
#include "shared/models/practice/retelling.h"
#include "shared/models/practice/retelling_voice.h"
#include "shared/models/practice/speech_evaluation.h"
#include "shared/models/transcript/practice.h"
#include "shared/models/transcript/practice_resume.h"
#include "shared/models/transcript/sentence_practice.h"
#include "shared/storage/session_storage.h"

#include <QDateTime>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class TranscriptPracticeRepository : public Repository
{
public:
    // How long a signature is reused after its signing time.
    static constexpr std::chrono::milliseconds kSignatureLifetime{1'500'000};
    // How long the server may take to score an uploaded recording.
    static constexpr std::chrono::milliseconds kScoredUploadReceiveTimeout{120'000};

    // The session store and the server clock decide whether a cached signature is still good;
    // both must outlive the repository.
    TranscriptPracticeRepository(ApiClient &client, const SessionStorage &sessions,
                                 const ServerClock &serverClock,
                                 QString prefix = QStringLiteral("/transcript-practice"));
    // Each instance keeps its own signature.
    TranscriptPracticeRepository(const TranscriptPracticeRepository &) = delete;
    TranscriptPracticeRepository &operator=(const TranscriptPracticeRepository &) = delete;
    TranscriptPracticeRepository(TranscriptPracticeRepository &&) = default;
    TranscriptPracticeRepository &operator=(TranscriptPracticeRepository &&) = default;

    // POST <prefix>/stkouyu/sig with `language`. The signature of the last call comes back without
    // a request while, for the same language, the stored session is valid and has the same token,
    // the server clock needs no recalibration, and its signing time (the `start.timestamp` of the
    // `sig` text, 10 digits of seconds or 13 of milliseconds) lies from 0 to under 25 minutes
    // before the server clock's now. A new signature is kept only when its signing time can be
    // read and the session is still the one of the start. Throws the failure's message, or
    // "FAILED_TO_GET_STKOUYU_SIG", and then keeps nothing. Call on the UI thread only.
    QCoro::Task<SpeechEvaluationSig> getStkouyuSig(QString language);

    // POST <prefix>/sentence-practices/<id> for the server to score: `audioUrl` (the object key),
    // `text`, `evaluation` {`version` 1, `slack` clamped to -1..1}, and `durationSeconds` when
    // above 0. Sent on the open HTTP layer, never retried, waiting up to 120 s for the answer.
    // Throws SpeechEvaluationUncertainException when the server says the scoring is uncertain or
    // found no valid speech (in an error answer or a failure envelope); HttpException for any
    // other transport failure; the reading error for an answer it cannot read (no body, no data);
    // else for a failure envelope, after a log line, PlainException with its message or
    // "FAILED_TO_UPLOAD_PRACTICE_SENTENCE".
    QCoro::Task<SentencePractice> uploadPracticeSentence(qint64 sentenceId, QString audioObjectKey,
                                                         QString text,
                                                         std::optional<qint64> durationSeconds,
                                                         double slack) const;
    // POST <prefix>/speech-evaluation/report with the result scored on this device, written in
    // lowerCamel keys (reportBody). Throws the failure's message, or
    // "FAILED_TO_REPORT_SPEECH_EVALUATION".
    QCoro::Task<SentencePractice> reportSpeechEvaluation(qint64 sentenceId, QString audioUrl,
                                                         SpeechEvaluationResult result) const;
    // The report body of a device-scored result: `sentenceId`, `audioUrl`, `result`.
    static json::Object reportBody(qint64 sentenceId, const QString &audioUrl,
                                   const SpeechEvaluationResult &result);

    // GET <prefix>/batch?segment_ids=<ids joined by ","> (nothing is sent for no ids): one entry
    // per element of the answer, in its order, nothing for a null. Throws
    // "FAILED_TO_GET_TRANSCRIPT_PRACTICE".
    QCoro::Task<QList<std::optional<PracticeProgress>>>
    getTranscriptPractices(QList<qint64> segmentIds) const;
    // GET <prefix>/<segment id>/sentence-practices. Throws "FAILED_TO_GET_SENTENCE_PRACTICES".
    QCoro::Task<QList<SentencePractice>> getSentencePractices(qint64 segmentId) const;
    // GET <prefix>/<segment id>/vocabulary?native_explanations=1. Throws
    // "FAILED_TO_GET_VOCABULARY_WORDS".
    QCoro::Task<QList<VocabularyWords>> getVocabularyWords(qint64 segmentId) const;
    // POST to the same address without a body: the server extracts the cards. Throws the failure's
    // message, or "FAILED_TO_EXTRACT_VOCABULARY".
    QCoro::Task<QList<VocabularyWords>> createVocabularyWords(qint64 segmentId) const;

    // GET <prefix>/retelling/<id>/session?chapterIndex=0&quickOpening=1; nothing for null data.
    // Throws "FAILED_TO_GET_RETELLING_SESSION".
    QCoro::Task<std::optional<RetellingSession>> getRetellingSession(qint64 transcriptId) const;
    // POST <prefix>/retelling/<id>/session/reset. Throws the failure's message, or
    // "FAILED_TO_RESET_RETELLING_SESSION".
    QCoro::Task<void> resetRetellingSession(qint64 transcriptId) const;
    // GET <prefix>/retelling/voices?catalogVersion=2&transcriptId=<id>. Throws the failure's
    // message, or "FAILED_TO_LIST_RETELLING_VOICES", also for a catalog without voices.
    QCoro::Task<RetellingVoiceCatalog> listRetellingCoachVoices(qint64 transcriptId) const;
    // POST <prefix>/retelling/voices/preview with `voiceId`, `transcriptId`: the trimmed
    // `audioUrl`. Throws the failure's message, or "FAILED_TO_PREVIEW_RETELLING_VOICE", also for
    // a blank address.
    QCoro::Task<QString> previewRetellingCoachVoice(QString voiceId, qint64 transcriptId) const;
    // POST <prefix>/retelling/<id>/translate with `text`: the trimmed `translated`. Throws the
    // failure's message, or "FAILED_TO_TRANSLATE_RETELLING", also for a blank translation.
    QCoro::Task<QString> translateRetellingCoachText(qint64 transcriptId, QString text) const;

    // PUT <prefix>/resume/<id> with the cursor's JSON. Throws "FAILED_TO_SAVE_PRACTICE_RESUME".
    QCoro::Task<void> saveResume(qint64 transcriptId, PracticeResumeCursor cursor) const;
    // GET <prefix>/resume/<id>: the cursor, or nothing for null data. Throws
    // "FAILED_TO_GET_PRACTICE_RESUME".
    QCoro::Task<std::optional<PracticeResumeCursor>> getResume(qint64 transcriptId) const;
    // PATCH <prefix>/<id>/progress with the changed fields as the body: the segment's progress,
    // or nothing for null data. Throws "FAILED_TO_UPDATE_PRACTICE_PROGRESS".
    QCoro::Task<std::optional<PracticeProgress>> updatePracticeProgress(qint64 segmentId,
                                                                        json::Object changes) const;

    // The signing time of a signature: the `start.timestamp` text of its `sig` JSON, 10 digits of
    // seconds or 13 of milliseconds since the epoch, in UTC; nothing for any other form.
    static std::optional<QDateTime> signedAt(const SpeechEvaluationSig &signature);

    // The signature kept, shared by the calls of this instance.
    struct SignatureCache
    {
        struct Entry
        {
            QString language;
            QString sessionToken;
            QDateTime signedAt;
            SpeechEvaluationSig signature;
        };

        const SessionStorage *sessions;
        const ServerClock *serverClock;
        std::optional<Entry> entry;
    };

private:
    // Shared with the calls in flight, so that one finishing after the repository went away
    // writes into memory it still owns.
    std::shared_ptr<SignatureCache> m_signatureCache;
};

} // namespace velmo
