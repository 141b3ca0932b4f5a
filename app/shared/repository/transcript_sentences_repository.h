#pragma once

// The timed sentences of a transcript under the prefix "/transcript-sentences": one page, all
// pages, a time window, one sentence, and the sentences and totals of an export scope.

#include "core/api_client/repository_frame.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>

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
};

} // namespace velmo
