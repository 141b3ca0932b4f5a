#pragma once

// The application's build-time and environment values, and the functions that turn a stored
// media or image path into a full address.

#include <QString>

#include <optional>

namespace velmo {

class Constant
{
public:
    // Values read from the environment file; each throws EnvironmentNotInitializedError
    // before the file is loaded. A key missing from the file gives its default.
    static QString env();
    static bool isDevelopment();
    static QString version();
    static QString cdnUrl();
    static QString icpUrl();
    static QString userAgreementUrl();
    static QString userPrivacyUrl();
    static QString officialWebsiteUrl();
    static QString userMediaShareUrl();
    static QString platformSupportImageUrl();
    static QString googleSignInServerClientId();
    static QString googleSignInDesktopClientId();
    static QString googleSignInDesktopClientSecret();
    // Google's OAuth 2.0 authorization and token endpoints (settings of the build).
    static QString googleOAuthAuthorizeUrl();
    static QString googleOAuthTokenUrl();
    static QString posthogHost();
    static QString posthogApiKey();
    // The crash-reporting project's address (DSN); empty sends no crash report.
    static QString sentryDsn();

    // The application server's base address, fixed at build time.
    static QString apiUrl();
    // Web hosts of the platforms' own pages of a video, fixed at build time.
    static QString youtubeWebHost();
    static QString bilibiliWebHost();
    // The folder address of the downloadable subtitle fonts, fixed at build time: the base of
    // the built-in font catalog and of a catalog that names none.
    static QString fontCdnBaseUrl();

    // The official website with the path "/changelog" for "zh" and "/en/changelog" otherwise.
    static QString changelogUrlForLanguageCode(const QString &languageCode);
};

// A full media address: addresses and local files as they are, other paths under the CDN.
std::optional<QString> getMediaUrl(const std::optional<QString> &path);
// getMediaUrl, or "" where that gives nothing.
QString getAudioUrl(const std::optional<QString> &path);
// A full image address; CDN paths are asked for as WebP.
QString getImageUrl(const QString &path);
// A letterboxed YouTube thumbnail replaced by its medium-size form; any other address unchanged.
QString normalizeYouTubeThumbUrl(const QString &url);

} // namespace velmo
