#pragma once

// The timed sentences of a transcript under the prefix "/transcript-sentences": one page, all
// pages, a time window, one sentence, and the sentences and totals of an export scope; saving
// edited sentences, the AI split of a sentence, and the transcript's speakers.

#include "core/api_client/repository_frame.h"
#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The sentences of an export scope with the scope's totals.
struct ExportScopeSentences
{
    qint64 durationMs = 0;
    qint64 sentenceCount = 0;
    QList<Sentence> sentences;

    bool operator==(const ExportScopeSentences &) const = default;
};
size_t qHash(const ExportScopeSentences &record, size_t seed = 0) noexcept;

class TranscriptSentencesRepository : public Repository
{
public:
    static constexpr int pageSize = 500;

    explicit TranscriptSentencesRepository(ApiClient &client,
                                           QString prefix = QStringLiteral("/transcript-sentences"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/<id>: one page. `limit` and `offset` go into the query when given, and
    // includeWords=false only when words are left out. Throws the server's message or "Failed to
    // fetch sentences". The large answer is decoded off the UI thread.
    QCoro::Task<QList<Sentence>>
    fetchSentences(qint64 transcriptId, bool includeWords, std::optional<int> limit = std::nullopt,
                   std::optional<int> offset = std::nullopt,
                   std::optional<CancelToken> cancelToken = std::nullopt) const;
    // Every page of 500 in server order, until a short page. A page that brings no sentence the
    // earlier pages lacked also ends the read, so a server ignoring the offset cannot loop.
    QCoro::Task<QList<Sentence>> fetchAllSentences(qint64 transcriptId,
                                                   bool includeWords = true) const;
    // GET <prefix>-window/<id>?startMs&endMs. Throws as fetchSentences.
    QCoro::Task<QList<Sentence>>
    fetchSentencesWindow(qint64 transcriptId, qint64 startMs, qint64 endMs,
                         std::optional<CancelToken> cancelToken = std::nullopt) const;
    // GET <prefix>/sentence/<id>; nothing for a null answer. Throws the server's message or
    // "Failed to fetch sentence".
    QCoro::Task<std::optional<Sentence>> fetchSentenceById(qint64 sentenceId) const;
    // Pages of POST <prefix>/export-scope; the last page's totals win. Throws the server's
    // message or "Failed to fetch export scope".
    QCoro::Task<ExportScopeSentences>
    fetchExportScope(qint64 transcriptId, const QList<qint64> &segmentIds, bool includeWords) const;

    // POST <prefix>/batch-update: the edited sentences as their saving built them (passed on
    // unchanged) and the ids of deleted ones. The saved sentences as the server now has them;
    // throws the server's message or "Batch update failed".
    QCoro::Task<QList<Sentence>> batchUpdateSentences(qint64 subtitleId,
                                                      QList<json::Object> sentences,
                                                      QList<qint64> deletedSentenceIds) const;
    // POST <prefix>/ai-split: the new sentences, unread (each with `text`, `words`, `beginTime`
    // and `endTime`). `languageHints` is sent only when given. A refused split fails as an
    // unreadable answer; throws the failure's message or "AI split failed".
    QCoro::Task<QList<json::Object>>
    aiSplit(QString text, QList<Word> words,
            std::optional<QStringList> languageHints = std::nullopt) const;
    // GET <prefix>/<id>/speakers: the readable speakers of the answer, in its order. Throws the
    // server's message or "Failed to fetch speakers".
    QCoro::Task<QList<TranscriptSpeaker>> fetchSpeakers(qint64 transcriptId) const;
    // PATCH <prefix>/speaker-id/<sentence id>?response=lite. Throws the server's message or
    // "Failed to update sentence speaker".
    QCoro::Task<void> updateSentenceSpeakerId(qint64 sentenceId, qint64 speakerId) const;
    // DELETE <prefix>/<transcript id>/speakers/<speaker id>, `reassignTo` only when given: how
    // many sentences moved (0 when the answer does not say). Throws the server's message or
    // "Failed to delete speaker".
    QCoro::Task<qint64> deleteSpeaker(qint64 transcriptId, qint64 speakerId,
                                      std::optional<qint64> reassignTo = std::nullopt) const;
};

} // namespace velmo
