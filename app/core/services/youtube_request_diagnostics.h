#pragma once

// Reads a failed YouTube request: its HTTP status, the kind of request (watch page, player
// request, media stream) and whether YouTube blocked it as a rate limit or a bot check.

#include "core/json/json.h"
#include "core/services/youtube_client_errors.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <optional>

namespace velmo {

// The host names the classification matches; each also matches its subdomains unless noted.
struct YoutubeRequestHosts
{
    QString botCheckDomain = QStringLiteral("google.com");
    QString webDomain = QStringLiteral("youtube.com");
    // Exact hosts of the internal player interface.
    QStringList playerApiHosts = {QStringLiteral("youtubei.googleapis.com"),
                                  QStringLiteral("youtubei.youtube.com")};
    QString mediaDomain = QStringLiteral("googlevideo.com");
};

// Up to the keys "http_status" (100 to 599), "request_kind" and "block_reason"
// ("verification" or "rate_limited").
json::Object youtubeRequestFailureDetails(const std::exception_ptr &error,
                                          const std::optional<QString> &requestKind = {},
                                          const YoutubeRequestHosts &hosts = {});
// The bot-check domain (or a subdomain) with the path "/sorry" or one below it.
bool isYoutubeVerificationRequest(const QUrl &address, const YoutubeRequestHosts &hosts = {});
// "watch_page", "player", "media_stream" or none.
std::optional<QString> youtubeRequestKind(const QUrl &address,
                                          const YoutubeRequestHosts &hosts = {});

} // namespace velmo
