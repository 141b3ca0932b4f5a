#pragma once

// The server's media file-type lists for the whole run: the built-in defaults until start-up has
// fetched them (warmUp), then the server's answer, or the defaults again when it failed. A
// fetched configuration is kept; only forceRefresh asks again.

#include "core/async/lifetime_guard.h"
#include "core/services/converter_utils.h"
#include "shared/models/config/media_file_type_config.h"
#include "shared/repository/config_repository.h"

#include <qcoro/qcorotask.h>

namespace velmo {

class MediaFileTypeConfigService
{
public:
    explicit MediaFileTypeConfigService(ApiClient &client)
        : m_repository(client)
    {}

    // The cached configuration, or the server's after asking it (GET /config/media-file-types)
    // when nothing was taken yet or `forceRefresh`.
    QCoro::Task<MediaFileTypeConfig> getConfig(bool forceRefresh = false);
    // getConfig without forcing; start-up calls it so that later readers see the server's lists.
    QCoro::Task<> warmUp();
    // Read without waiting.
    const MediaFileTypeConfig &cachedConfig() const { return m_cached; }
    bool hasFetched() const { return m_fetched; }
    // Converter::detectMediaType against the cached configuration.
    MediaType detectMediaType(const QString &pathOrUrl) const
    {
        return Converter::detectMediaType(pathOrUrl, m_cached);
    }

private:
    ConfigRepository m_repository;
    MediaFileTypeConfig m_cached = MediaFileTypeConfig::builtIn();
    bool m_fetched = false;
    LifetimeGuard m_lifetime;
};

} // namespace velmo
