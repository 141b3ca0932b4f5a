#pragma once

// The server's information about links under the prefix "/helper".

#include "core/api_client/repository_frame.h"
#include "core/utils/link_import_type.h"
#include "shared/models/link_import/link_info.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class HelperRepository : public Repository
{
public:
    explicit HelperRepository(ApiClient &client, QString prefix = QStringLiteral("/helper"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/platform with `url` = the link and `serverMedia` = "1": the platform's name,
    // "" for null data. Once the caller's token is cancelled the call throws
    // RequestCancelledError, whatever the answer; a failure throws PlainException with its
    // message.
    QCoro::Task<QString> getPlatformFromUrl(QString link,
                                            std::optional<CancelToken> cancelToken) const;
    // The kind of a link: the kind whose name equals the platform the server names, else other.
    // Failures propagate as getPlatformFromUrl throws them.
    QCoro::Task<LinkImportType>
    getLinkImportType(QString link, std::optional<CancelToken> cancelToken = std::nullopt) const;
    // GET <prefix>/link-info with `url` = the link and `serverMedia` = "1": what the server knows
    // of the link, or nothing when it answers 404 (the caller then tells the link's kind its own
    // way). Once the caller's token is cancelled the call throws RequestCancelledError; any other
    // failure throws the server's message or "Failed to get link info".
    QCoro::Task<std::optional<LinkInfo>>
    getLinkInfo(QString link, std::optional<CancelToken> cancelToken = std::nullopt) const;
};

} // namespace velmo
