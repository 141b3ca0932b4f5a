#pragma once

// The server's rules for importing pasted links: which link-import types may be imported, how a
// short-video import runs, the header templates of the short-video sites and the request
// settings of the Douyin import. Only read, never written. Apart from the type lists and the
// revision, every value that does not fit falls back instead of failing.

#include "core/json/json.h"
#include "core/utils/string_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

// HTTP header templates of one platform, laid over the extraction services' own headers.
struct LinkImportHeaderConfig
{
    StringMap pageRequestHeaders;
    StringMap mediaRequestHeaders;

    // Text members of each object, in order, without those whose name or value holds a line break
    // or NUL; any other value gives an empty map. Never fails.
    static LinkImportHeaderConfig fromJson(const json::Value &value);
};

// Xiaohongshu's pages are read both in their desktop and in their mobile form.
struct XiaohongshuLinkImportHeaderConfig
{
    StringMap pcPageRequestHeaders;
    StringMap mobilePageRequestHeaders;
    StringMap mediaRequestHeaders;

    static XiaohongshuLinkImportHeaderConfig fromJson(const json::Value &value);
};

// The request settings of the Douyin import. Every field is checked as it is read and falls back
// to its built-in value, so a playbook is always complete.
struct DouyinImportPlaybook
{
    static constexpr qint64 kDefaultMaxDetailAttempts = 3;
    static constexpr qsizetype kMaxUserAgentLength = 512;
    static constexpr qsizetype kMaxRetryDelays = 4;
    static constexpr qint64 kMaxRetryDelayMs = 10000;

    // Requested first to collect the site's cookies. Only a trusted address is taken.
    QString warmupUrl = defaultWarmupUrl();
    // Where `ttwidRegisterBody` is posted to register a visitor cookie. Only a trusted address.
    QString ttwidRegisterUrl = defaultTtwidRegisterUrl();
    json::Object ttwidRegisterBody = defaultTtwidRegisterBody();
    // Sent with the warm-up and video-detail requests. Only a trusted address.
    QString detailReferer = defaultDetailReferer();
    QString pcWebUserAgent = defaultPcWebUserAgent();
    // Attempts of the video-detail request, 1 to 5.
    qint64 maxDetailAttempts = kDefaultMaxDetailAttempts;
    // Waits before the second and later detail attempts: at most 4, each 0 to 10,000 ms.
    QList<qint64> retryDelayMs = defaultRetryDelayMs();
    // Whether the import answers the site's challenge page.
    bool solveWaf = true;
    // "fresh_signed_detail" or "legacy".
    QString acChallengeStrategy = legacyStrategy();

    static QString defaultWarmupUrl();
    static QString defaultTtwidRegisterUrl();
    static json::Object defaultTtwidRegisterBody();
    static QString defaultDetailReferer();
    static QString defaultPcWebUserAgent();
    static QList<qint64> defaultRetryDelayMs();
    static QString legacyStrategy() { return QStringLiteral("legacy"); }
    static QString freshSignedDetailStrategy() { return QStringLiteral("fresh_signed_detail"); }

    // The registrable domains whose addresses the playbook may point to.
    static QStringList trustedDomains();
    // An https address whose host is a trusted domain or one of its subdomains.
    static bool isTrustedUrl(const QString &url);

    // The built-in playbook holds every field's built-in value.
    static DouyinImportPlaybook builtIn() { return {}; }
    // Never fails; any other value than an object gives the built-in playbook.
    static DouyinImportPlaybook fromJson(const json::Value &value);
};

struct LinkImportConfig
{
    // Link-import type names ("douyin", "douyinCollection", "tiktok", "bilibili", ...).
    QStringList importableChannelTypes;
    QStringList importableSingleTypes;
    qint64 configRevision = 1;
    // Per link-import type: "device-first", "server-first" or "disabled".
    std::optional<StringMap> shortVideoExecution;
    // Never importable, whatever the two lists say.
    QStringList disabledImportTypes;
    std::optional<LinkImportHeaderConfig> bilibiliHeaders;
    std::optional<LinkImportHeaderConfig> douyinHeaders;
    DouyinImportPlaybook douyinPlaybook;
    std::optional<LinkImportHeaderConfig> tiktokHeaders;
    std::optional<XiaohongshuLinkImportHeaderConfig> xiaohongshuHeaders;

    // A default-constructed configuration is the one used when the server gives none: it allows
    // no type.
    bool allowsImportType(const QString &type) const;

    // Throws json::TypeError for a type list that is not a list of texts, a disabled list that
    // is not a list, or a revision that is not a number; everything else falls back.
    static LinkImportConfig fromJson(const json::Value &value);
};

} // namespace velmo
