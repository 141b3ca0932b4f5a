#include "shared/repository/book_repository.h"

#include "core/async/time_limit.h"
#include "shared/repository/repository_parse.h"

namespace velmo {

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace book_repository_detail {

QString deadlineText()
{
    return QStringLiteral("Word boundary request deadline");
}

} // namespace book_repository_detail

QCoro::Task<BookWordBoundariesResponse>
BookRepository::resolveWordBoundaries(QList<BookWordBoundaryBlockText> blocks,
                                      QString language) const
{
    json::Array blockList;
    blockList.reserve(static_cast<size_t>(blocks.size()));
    for (const BookWordBoundaryBlockText &block : blocks)
        blockList.emplace_back(
            json::Object{{"id", json::toValue(block.id)}, {"text", json::toValue(block.text)}});
    const CancelToken ownToken;
    // Whatever ends the call, a request still running is aborted.
    const CancelOnExit aborted{ownToken};
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"language", json::toValue(language)}, {"blocks", std::move(blockList)}});
    options.receiveTimeout = kWordBoundaryDeadline;
    options.cancelToken = ownToken;
    ApiClient &api = client();
    const std::optional<ApiResult<BookWordBoundariesResponse>> answer = co_await withTimeLimit(
        api.clock(), kWordBoundaryDeadline,
        api.post<BookWordBoundariesResponse>(path(u"/word-boundaries"),
                                             parse::record<BookWordBoundariesResponse>(),
                                             std::move(options)));
    if (!answer)
        throw TimeoutError(book_repository_detail::deadlineText(), kWordBoundaryDeadline);
    co_return dataOrThrowMessage(*answer);
}

} // namespace velmo
