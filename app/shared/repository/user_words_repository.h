#pragma once

// The user's word book under the prefix "/user-words".

#include "core/api_client/repository_frame.h"
#include "shared/models/user/user_word.h"

#include <chrono>

#include <qcoro/qcorotask.h>

namespace velmo {

class UserWordsRepository : public Repository
{
public:
    // How long the server may take to generate a word's details.
    static constexpr std::chrono::milliseconds kEnrichReceiveTimeout{90'000};

    explicit UserWordsRepository(ApiClient &client, QString prefix = QStringLiteral("/user-words"))
        : Repository(std::move(prefix), client)
    {}

    // POST <prefix>/<id>/enrich without a body, waiting up to 90 s for the answer: the word with
    // its generated details. Throws PlainException with the failure's message, a success without
    // data included.
    QCoro::Task<UserWord> enrichWord(qint64 wordId) const;
};

} // namespace velmo
