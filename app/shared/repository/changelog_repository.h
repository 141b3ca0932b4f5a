#pragma once

// The release notes of the running version under the prefix "/changelog".

#include "core/api_client/repository_frame.h"
#include "shared/models/announcement/changelog.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class ChangelogRepository : public Repository
{
public:
    explicit ChangelogRepository(ApiClient &client, QString prefix = QStringLiteral("/changelog"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>: the notes, or nothing on any failure; never throws.
    QCoro::Task<std::optional<Changelog>> getChangelog() const;
};

} // namespace velmo
