#include "shared/repository/version_repository.h"

namespace velmo {

QCoro::Task<std::optional<AppVersionInfo>> VersionRepository::checkVersion() const
{
    try {
        const auto result =
            co_await client().get<AppVersionInfo>(path(u"/check"), parse::record<AppVersionInfo>());
        if (result.isSuccess())
            co_return result.data();
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ChannelFlags>> VersionRepository::getChannelFlags() const
{
    try {
        const auto result = co_await client().get<std::optional<ChannelFlags>>(
            path(u"/channel-flags"), parse::recordOrNothing<ChannelFlags>());
        if (result.isSuccess())
            co_return result.data();
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

} // namespace velmo
