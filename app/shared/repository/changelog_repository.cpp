#include "shared/repository/changelog_repository.h"

namespace velmo {

QCoro::Task<std::optional<Changelog>> ChangelogRepository::getChangelog() const
{
    try {
        const auto result = co_await client().get<Changelog>(path(), parse::record<Changelog>());
        if (result.isSuccess())
            co_return result.data();
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

} // namespace velmo
