#pragma once

// The server's sentence understanding under the prefix "/sentence-understanding".

#include "core/api_client/repository_frame.h"

namespace velmo {

class SentenceUnderstandingRepository : public Repository
{
public:
    explicit SentenceUnderstandingRepository(
        ApiClient &client, QString prefix = QStringLiteral("/sentence-understanding"))
        : Repository(std::move(prefix), client)
    {}
};

} // namespace velmo
