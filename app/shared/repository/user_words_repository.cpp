#include "shared/repository/user_words_repository.h"

namespace velmo {

QCoro::Task<UserWord> UserWordsRepository::enrichWord(qint64 wordId) const
{
    PostOptions options;
    options.receiveTimeout = kEnrichReceiveTimeout;
    const ApiResult<UserWord> result = co_await client().post<UserWord>(
        path(u"/") + QString::number(wordId) + QStringLiteral("/enrich"), parse::record<UserWord>(),
        std::move(options));
    co_return dataOrThrowMessage(result);
}

} // namespace velmo
