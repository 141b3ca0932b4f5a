#include "core/services/media_file_type_config_service.h"

namespace velmo {

QCoro::Task<MediaFileTypeConfig> MediaFileTypeConfigService::getConfig(bool forceRefresh)
{
    if (m_fetched && !forceRefresh) {
        // A copy: co_return moves from a plain lvalue.
        MediaFileTypeConfig cached = m_cached;
        co_return cached;
    }
    const LifetimeToken alive = m_lifetime.token();
    // The repository answers the built-in defaults on any failure.
    MediaFileTypeConfig config = co_await m_repository.getMediaFileTypeConfig();
    alive.throwIfGone();
    m_cached = config;
    m_fetched = true;
    co_return config;
}

QCoro::Task<> MediaFileTypeConfigService::warmUp()
{
    try {
        co_await getConfig(false);
    } catch (const OwnerGoneError &) {
        // The run ended while the lists were on their way.
    }
}

} // namespace velmo
