#pragma once

// The server's configuration records under the prefix "/config": the learnable languages and
// the selectable upload languages, the expression catalog, the link-import rules, and the
// YouTube client lists and download policy. Every call is one request.
//
// The language lists throw PlainException when they cannot be had, since their caller retries
// and keeps its built-in list meanwhile; every other operation gives nothing on a failure, so its
// caller falls back to its own defaults. The YouTube requests allow the server 2 s in all and
// abort a request still running after that.

#include "core/api_client/repository_frame.h"
#include "shared/models/config/language_config.h"
#include "shared/models/config/link_import_config.h"
#include "shared/models/config/youtube_download_policy.h"
#include "shared/models/expression_catalog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class ConfigRepository : public Repository
{
public:
    // The time a YouTube configuration request is given, retries included.
    static constexpr std::chrono::milliseconds kYoutubeConfigTimeLimit{2000};

    explicit ConfigRepository(ApiClient &client, QString prefix = QStringLiteral("/config"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/learn-language, each element read as a LanguageConfig. Throws "Failed to get
    // language select config" for a failed request, an unreadable answer or null data.
    QCoro::Task<QList<LanguageConfig>> getLanguageConfig() const;
    // GET <prefix>/language-select. Throws "Failed to get language config" for a failed request,
    // an unreadable answer or null data.
    QCoro::Task<QList<LanguageSelectConfig>> getLanguageSelectConfig() const;
    // GET <prefix>/expression-catalog; nothing on any failure or for null data.
    QCoro::Task<std::optional<ExpressionCatalog>> getExpressionCatalog() const;
    // GET <prefix>/link-import; nothing on any failure, a cancellation included.
    QCoro::Task<std::optional<LinkImportConfig>>
    getLinkImportConfig(std::optional<CancelToken> cancelToken = std::nullopt) const;
    // GET <prefix>/yt-audio-clients when `audioOnly`, else <prefix>/yt-clients: the client names,
    // or nothing on a failure, after the time limit, or for an empty list.
    QCoro::Task<std::optional<QStringList>> getYoutubeClients(bool audioOnly) const;
    // GET <prefix>/youtube-download-policy: nothing on a failure (a policy the record refuses
    // included) or after the time limit. Once the caller's token is cancelled, before or during
    // the request, the call throws RequestCancelledError instead.
    QCoro::Task<std::optional<YoutubeDownloadPolicy>>
    getYoutubeDownloadPolicy(std::optional<CancelToken> cancelToken = std::nullopt) const;
};

} // namespace velmo
