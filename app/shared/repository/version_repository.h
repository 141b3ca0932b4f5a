#pragma once

// The server's version area under the prefix "/app-version": the version check and the channel
// flags, the switches for the features of this distribution channel.

#include "core/api_client/repository_frame.h"
#include "shared/models/announcement/app_version_info.h"
#include "shared/models/config/channel_flags.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class VersionRepository : public Repository
{
public:
    explicit VersionRepository(ApiClient &client, QString prefix = QStringLiteral("/app-version"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/check (the Windows application sends no query); nothing on any failure.
    // Never throws.
    QCoro::Task<std::optional<AppVersionInfo>> checkVersion() const;
    // GET <prefix>/channel-flags; nothing on any failure, an unreadable answer or null data
    // included. Never throws.
    QCoro::Task<std::optional<ChannelFlags>> getChannelFlags() const;
};

} // namespace velmo
