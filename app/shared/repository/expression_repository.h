#pragma once

// The expression highlights of a transcript, sentence by sentence, under "/transcript". Every
// expression request carries `expressionCatalogVersion` = "1".

#include "core/api_client/repository_frame.h"
#include "shared/models/word/expression_highlight.h"

#include <qcoro/qcorotask.h>

namespace velmo {

// The highlights of a data object's `expressions` member (none when it is absent), in member
// order: a member whose name is not a decimal integer is skipped; every other member's value
// must be a list of highlights and is kept under that sentence id. Throws for an unreadable
// member value.
ExpressionHighlightMap expressionHighlightsFromData(const json::Value &data);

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
};

} // namespace velmo
