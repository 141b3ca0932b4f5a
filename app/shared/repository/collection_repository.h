#pragma once

// The user's collections under the prefix "/collection".

#include "core/api_client/repository_frame.h"

namespace velmo {

class CollectionRepository : public Repository
{
public:
    explicit CollectionRepository(ApiClient &client, QString prefix = QStringLiteral("/collection"))
        : Repository(std::move(prefix), client)
    {}
};

} // namespace velmo
