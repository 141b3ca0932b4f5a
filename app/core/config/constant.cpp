#include "core/config/constant.h"

#include "core/config/environment.h"
#include "velmo_build_config.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace velmo {

namespace {

QString read(const char *key, const QString &fallback)
{
    return EnvironmentStore::get().valueOr(QString::fromLatin1(key), fallback);
}

QString setting(const char *value)
{
    return QString::fromUtf8(value);
}

} // namespace

QString Constant::env()
{
    return read("ENV", QStringLiteral("development"));
}
bool Constant::isDevelopment()
{
    return env() == QStringLiteral("development");
}
QString Constant::version()
{
    return read("VERSION", QStringLiteral("1.0.0"));
}
QString Constant::cdnUrl()
{
    return read("ALI_CDN_URL", QString());
}
QString Constant::icpUrl()
{
    return read("ICP_URL", setting(VELMO_DEFAULT_ICP_URL));
}
QString Constant::userAgreementUrl()
{
    return read("USER_AGREEMENT_URL", setting(VELMO_DEFAULT_USER_AGREEMENT_URL));
}
QString Constant::userPrivacyUrl()
{
    return read("USER_PRIVACY_URL", setting(VELMO_DEFAULT_USER_PRIVACY_URL));
}
QString Constant::officialWebsiteUrl()
{
    return read("OFFICIAL_WEBSITE_URL", setting(VELMO_DEFAULT_OFFICIAL_WEBSITE_URL));
}
QString Constant::userMediaShareUrl()
{
    return read("USER_MEDIA_SHARE_URL", setting(VELMO_DEFAULT_USER_MEDIA_SHARE_URL));
}
QString Constant::platformSupportImageUrl()
{
    return read("PLATFORM_SUPPORT_IMAGE_URL", QStringLiteral("share/devices.png"));
}
QString Constant::googleSignInServerClientId()
{
    return read("GOOGLE_SIGN_IN_SERVER_CLIENT_ID", QString());
}
QString Constant::googleSignInDesktopClientId()
{
    return read("GOOGLE_SIGNIN_DESKTOP_CLIENT_ID", QString());
}
QString Constant::googleSignInDesktopClientSecret()
{
    return read("GOOGLE_SIGNIN_DESKTOP_CLIENT_SECRET", QString());
}
QString Constant::googleOAuthAuthorizeUrl()
{
    return setting(VELMO_GOOGLE_OAUTH_AUTHORIZE_URL);
}
QString Constant::googleOAuthTokenUrl()
{
    return setting(VELMO_GOOGLE_OAUTH_TOKEN_URL);
}
QString Constant::posthogHost()
{
    return read("POSTHOG_HOST", setting(VELMO_DEFAULT_POSTHOG_HOST));
}
QString Constant::posthogApiKey()
{
    return read("POSTHOG_API_KEY", setting(VELMO_DEFAULT_POSTHOG_API_KEY));
}
QString Constant::sentryDsn()
{
    return read("SENTRY_DSN", QString());
}
QString Constant::apiUrl()
{
    return setting(VELMO_API_URL);
}
QString Constant::youtubeWebHost()
{
    return setting(VELMO_YOUTUBE_WEB_HOST);
}
QString Constant::bilibiliWebHost()
{
    return setting(VELMO_BILIBILI_WEB_HOST);
}

QString Constant::fontCdnBaseUrl()
{
    return setting(VELMO_FONT_CDN_BASE_URL);
}

QString Constant::changelogUrlForLanguageCode(const QString &languageCode)
{
    QUrl url(officialWebsiteUrl());
    url.setPath(languageCode == QStringLiteral("zh") ? QStringLiteral("/changelog")
                                                     : QStringLiteral("/en/changelog"));
    return url.toString();
}

std::optional<QString> getMediaUrl(const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    if (path->startsWith(QStringLiteral("http")) || path->startsWith(QStringLiteral("file://")))
        return *path;
    // A local file: on Windows an absolute path begins with a drive, not with "/".
    const QFileInfo local(*path);
    if (local.isAbsolute() && local.exists())
        return *path;
    QString relative = *path;
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return Constant::cdnUrl() + QLatin1Char('/') + relative;
}

QString getAudioUrl(const std::optional<QString> &path)
{
    return getMediaUrl(path).value_or(QString());
}

QString getImageUrl(const QString &path)
{
    if (path.isEmpty())
        return QString();
    if (path.startsWith(QStringLiteral("http")))
        return normalizeYouTubeThumbUrl(path);
    return Constant::cdnUrl() + QLatin1Char('/') + path +
           QStringLiteral("?x-oss-process=image/format,webp");
}

QString normalizeYouTubeThumbUrl(const QString &url)
{
    static const QRegularExpression thumbnail(QStringLiteral(
        "^(https?://(?:i\\.ytimg\\.com|i9\\.ytimg\\.com|img\\.youtube\\.com|img\\.youtube-nocookie\\.com)/vi/)"
        "([A-Za-z0-9_-]{11})/(?:default|hqdefault|sddefault)\\.jpg$"));
    const QRegularExpressionMatch match = thumbnail.match(url);
    if (!match.hasMatch())
        return url;
    return match.captured(1) + match.captured(2) + QStringLiteral("/mqdefault.jpg");
}

} // namespace velmo
