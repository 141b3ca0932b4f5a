#include "shared/repository/helper_repository.h"

#include "shared/repository/repository_parse.h"

namespace velmo {

QCoro::Task<QString>
HelperRepository::getPlatformFromUrl(QString link, std::optional<CancelToken> cancelToken) const
{
    GetOptions options;
    options.queryParameters["url"] = json::toValue(link);
    options.queryParameters["serverMedia"] = "1";
    options.cancelToken = cancelToken;
    const auto result = co_await client().get<std::optional<QString>>(
        path(u"/platform"), repository_parse::textOrNothing(), std::move(options));
    throwIfCancelled(cancelToken);
    co_return dataOrThrowMessage(result).value_or(QString());
}

QCoro::Task<LinkImportType>
HelperRepository::getLinkImportType(QString link, std::optional<CancelToken> cancelToken) const
{
    const QString platform = co_await getPlatformFromUrl(std::move(link), std::move(cancelToken));
    co_return linkImportTypeOfPlatform(platform);
}

} // namespace velmo

namespace velmo {

QCoro::Task<std::optional<LinkInfo>>
HelperRepository::getLinkInfo(QString link, std::optional<CancelToken> cancelToken) const
{
    GetOptions options;
    options.queryParameters["url"] = json::fromQString(link);
    options.queryParameters["serverMedia"] = "1";
    options.cancelToken = cancelToken;
    const auto result = co_await client().get<LinkInfo>(
        path(u"/link-info"), parse::record<LinkInfo>(), std::move(options));
    throwIfCancelled(cancelToken);
    if (const ApiFailure *failure = result.failureValue()) {
        if (failure->statusCode == 404)
            co_return std::nullopt;
        throwMessage(*failure, QStringLiteral("Failed to get link info"));
    }
    co_return result.data();
}

} // namespace velmo
