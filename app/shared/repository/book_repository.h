#pragma once

// The server's services for books under the prefix "/book".

#include "core/api_client/repository_frame.h"
#include "shared/models/book/book_word_boundaries.h"

#include <QList>
#include <QString>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace velmo {

// One block's text, under the id its boundaries come back with.
struct BookWordBoundaryBlockText
{
    QString id;
    QString text;
};

class BookRepository : public Repository
{
public:
    // The whole word-boundary call, and its request's receive time-out.
    static constexpr std::chrono::milliseconds kWordBoundaryDeadline{3000};

    explicit BookRepository(ApiClient &client, QString prefix = QStringLiteral("/book"))
        : Repository(std::move(prefix), client)
    {}

    // POST <prefix>/word-boundaries with `language` and `blocks` (`id`, `text`). The call never
    // takes longer than 3 s: at the deadline the request is aborted and the call throws
    // TimeoutError "Word boundary request deadline". A failure throws PlainException with its
    // message.
    QCoro::Task<BookWordBoundariesResponse>
    resolveWordBoundaries(QList<BookWordBoundaryBlockText> blocks, QString language) const;
};

} // namespace velmo
