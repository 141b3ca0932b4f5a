#pragma once

// The server's transcript area under the prefix "/transcript".

#include "core/api_client/repository_frame.h"
#include "shared/models/config/language_config.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class TranscriptRepository : public Repository
{
public:
    explicit TranscriptRepository(ApiClient &client, QString prefix = QStringLiteral("/transcript"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/recent-languages: how often the user's recent transcriptions used each
    // language. Nothing after a logged failure; never throws.
    QCoro::Task<std::optional<RecentTranscriptionLanguages>> getRecentLanguages() const;
};

} // namespace velmo
