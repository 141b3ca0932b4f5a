#include "core/services/youtube_request_diagnostics.h"

#include "core/api_client/http_types.h"

#include <QRegularExpression>

namespace velmo {

namespace {

bool isDomainOrSubdomain(const QString &host, const QString &domain)
{
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

bool knownStatus(int status)
{
    return status >= 100 && status <= 599;
}

} // namespace

bool isYoutubeVerificationRequest(const QUrl &address, const YoutubeRequestHosts &hosts)
{
    const QString host = address.host().toLower();
    if (host.isEmpty() || !isDomainOrSubdomain(host, hosts.botCheckDomain.toLower()))
        return false;
    const QString path = address.path();
    return path == QLatin1String("/sorry") || path.startsWith(QLatin1String("/sorry/"));
}

std::optional<QString> youtubeRequestKind(const QUrl &address, const YoutubeRequestHosts &hosts)
{
    const QString host = address.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    const QString path = address.path();
    const QLatin1String playerPath("/youtubei/v1/player");
    if (isDomainOrSubdomain(host, hosts.webDomain.toLower())) {
        if (path == QLatin1String("/watch"))
            return QStringLiteral("watch_page");
        if (path == playerPath)
            return QStringLiteral("player");
    }
    for (const QString &apiHost : hosts.playerApiHosts) {
        if (host == apiHost.toLower() && path == playerPath)
            return QStringLiteral("player");
    }
    if (isDomainOrSubdomain(host, hosts.mediaDomain.toLower()) &&
        path == QLatin1String("/videoplayback"))
        return QStringLiteral("media_stream");
    return std::nullopt;
}

json::Object youtubeRequestFailureDetails(const std::exception_ptr &error,
                                          const std::optional<QString> &requestKind,
                                          const YoutubeRequestHosts &hosts)
{
    json::Object details;
    std::optional<int> status;
    std::optional<QUrl> address;
    QString message;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const YoutubeRequestLimitException &limit) {
        const std::optional<QString> kind = limit.requestKind() ? limit.requestKind() : requestKind;
        if (knownStatus(limit.statusCode()))
            details.insert_or_assign("http_status", limit.statusCode());
        if (kind)
            details.insert_or_assign("request_kind", kind->toStdString());
        if (limit.isVerification())
            details.insert_or_assign("block_reason", "verification");
        else if (limit.statusCode() == 429)
            details.insert_or_assign("block_reason", "rate_limited");
        return details;
    } catch (const HttpException &http) {
        status = http.error().statusCode;
        if (http.error().url.isValid())
            address = http.error().url;
    } catch (const YoutubeExplodeException &youtube) {
        message = youtube.message();
        if (const auto *fatal = dynamic_cast<const FatalFailureException *>(&youtube))
            status = fatal->statusCode();
        static const QRegularExpression responseLine(QStringLiteral("^Response: \\((\\d{3})\\)"),
                                                     QRegularExpression::MultilineOption);
        static const QRegularExpression requestLine(
            QStringLiteral("^Request: (?:GET|POST|HEAD) (\\S+)"),
            QRegularExpression::MultilineOption);
        if (!status) {
            const QRegularExpressionMatch match = responseLine.match(message);
            if (match.hasMatch())
                status = match.captured(1).toInt();
        }
        const QRegularExpressionMatch request = requestLine.match(message);
        if (request.hasMatch()) {
            const QUrl parsed(request.captured(1), QUrl::StrictMode);
            if (parsed.isValid())
                address = parsed;
        }
    } catch (...) {
    }
    std::optional<QString> kind = address ? youtubeRequestKind(*address, hosts) : std::nullopt;
    if (!kind && status)
        kind = requestKind;
    if (status && knownStatus(*status))
        details.insert_or_assign("http_status", *status);
    if (kind)
        details.insert_or_assign("request_kind", kind->toStdString());
    if ((address && isYoutubeVerificationRequest(*address, hosts)) ||
        message.toLower().contains(QLatin1String("not a bot")))
        details.insert_or_assign("block_reason", "verification");
    else if (status == 429)
        details.insert_or_assign("block_reason", "rate_limited");
    return details;
}

} // namespace velmo
