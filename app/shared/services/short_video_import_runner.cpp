#include "shared/services/short_video_import_runner.h"

namespace velmo {

namespace {

void refuseWhenCancelled(const CancelToken &token, WebRequest &request)
{
    if (token.isCancelled()) {
        TransportError error;
        error.kind = TransportErrorKind::cancel;
        error.method = request.method;
        error.url = request.url;
        error.message = token.reason();
        throw WebHttpException(error);
    }
    request.cancelToken = token;
}

} // namespace

std::unique_ptr<WebHttpClient> shortVideoImportDio(const WebHttpClientSettings &base,
                                                   CancelToken token)
{
    WebHttpClientSettings settings = base;
    settings.connectTimeout = std::chrono::seconds(10);
    settings.sendTimeout = std::chrono::seconds(10);
    settings.receiveTimeout = std::chrono::seconds(10);
    settings.requestHooks = {[token](WebRequest &request) { refuseWhenCancelled(token, request); }};
    return std::make_unique<WebHttpClient>(std::move(settings));
}

QString extractLinkImportErrorMessage(std::exception_ptr error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const MessageException &exception) {
        return extractLinkImportErrorMessage(exception.toString());
    } catch (const std::exception &exception) {
        return extractLinkImportErrorMessage(exceptionText(exception));
    } catch (...) {
        return QString();
    }
}

QString extractLinkImportErrorMessage(const QString &errorText)
{
    QString text = errorText.trimmed();
    static const QStringList prefixes = {QStringLiteral("Exception:"),
                                         QStringLiteral("ApiException:")};
    for (const QString &prefix : prefixes) {
        if (text.startsWith(prefix)) {
            text = text.mid(prefix.size());
            break;
        }
    }
    return text.trimmed();
}

QString classifyShortVideoFailure(const QString &text)
{
    static const std::pair<QString, QString> rows[] = {
        {QStringLiteral("视频 ID"), QStringLiteral("video_id_not_found")},
        {QStringLiteral("Invalid Douyin URL"), QStringLiteral("video_id_not_found")},
        {QStringLiteral("直链"), QStringLiteral("media_not_found")},
        {QStringLiteral("超时"), QStringLiteral("timeout")},
        {QStringLiteral("访问受限"), QStringLiteral("rate_limited")},
        {QStringLiteral("HTTP"), QStringLiteral("page_http_error")},
        {QStringLiteral("访问失败"), QStringLiteral("page_http_error")},
        {QStringLiteral("无法访问"), QStringLiteral("page_unreachable")},
        {QStringLiteral("page is empty"), QStringLiteral("empty_page")},
        {QStringLiteral("为空"), QStringLiteral("empty_page")},
    };
    for (const auto &[contained, code] : rows) {
        if (text.contains(contained))
            return code;
    }
    return QStringLiteral("other");
}

bool isGraphicPostError(const QString &text)
{
    return text.contains(QStringLiteral("图文")) || text.contains(QStringLiteral("仅支持视频"));
}

} // namespace velmo
