#pragma once

// The expression highlights of a transcript, sentence by sentence, under "/transcript", and the
// analysis of a window of its sentences. Every expression request carries
// `expressionCatalogVersion` 1.

#include "core/api_client/repository_frame.h"
#include "shared/models/word/expression_highlight.h"

#include <qcoro/qcorotask.h>

namespace velmo {

// The highlights of a data object's `expressions` member (none when it is absent), in member
// order: a member whose name is not a decimal integer is skipped; every other member's value
// must be a list of highlights and is kept under that sentence id. Throws for an unreadable
// member value.
ExpressionHighlightMap expressionHighlightsFromData(const json::Value &data);

// The analysis of a window of sentences: the highlights found so far by sentence, and the
// sentences whose analysis is not ready yet.
struct ExpressionWindowAnalysis
{
    ExpressionHighlightMap expressions;
    QList<qint64> pending;

    bool operator==(const ExpressionWindowAnalysis &) const = default;
};

size_t qHash(const ExpressionWindowAnalysis &record, size_t seed = 0) noexcept;

class ExpressionRepository : public Repository
{
public:
    explicit ExpressionRepository(ApiClient &client)
        : Repository(QString(), client)
    {}

    // The query member every expression request sends.
    static QueryParameters catalogVersionQuery();

    // GET /transcript/<id>/expressions: the highlights by sentence; empty for null data and for
    // every failure, so a transcript without highlights and a failed request look alike.
    QCoro::Task<ExpressionHighlightMap> loadAll(qint64 transcriptId) const;
    // POST /transcript/<id>/expressions/analyze with the window's sentence ids: the highlights
    // (read as loadAll reads them) and the integer ids of `pending`. Any failure gives no
    // highlights with every requested sentence pending.
    QCoro::Task<ExpressionWindowAnalysis> analyzeWindow(QList<qint64> sentenceIds,
                                                        qint64 transcriptId) const;
};

} // namespace velmo
