#include "shared/models/config/link_import_config.h"

#include "core/json/json_reader.h"
#include "core/utils/white_space.h"

#include <QUrl>
#include <cmath>
#include <optional>

namespace velmo {

namespace {

constexpr qint64 kMinDetailAttempts = 1;
constexpr qint64 kMaxDetailAttempts = 5;

const json::Value *playbookMember(const json::Object *object, std::string_view key)
{
    if (!object)
        return nullptr;
    return object->if_contains(key);
}

// The members of an object whose value is text, in order; anything else gives an empty map.
StringMap textMembers(const json::Value *value)
{
    StringMap map;
    if (!value || !value->is_object())
        return map;
    for (const auto &item : value->get_object()) {
        if (item.value().is_string())
            map.insert(json::toQString(item.key()), json::toQString(item.value().get_string()));
    }
    return map;
}

// A JSON number with its fraction cut toward zero, while it is still a real (no overflow).
std::optional<double> wholeNumber(const json::Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::int64:
        return static_cast<double>(value.get_int64());
    case boost::json::kind::uint64:
        return static_cast<double>(value.get_uint64());
    case boost::json::kind::double_:
        return std::trunc(value.get_double());
    default:
        return std::nullopt;
    }
}

// The text members of an object that can stand in a request as header name and value; an entry
// with a line break or NUL in either is dropped.
StringMap headerMembers(const json::Value *value)
{
    StringMap headers;
    for (const auto &[name, text] : textMembers(value)) {
        if (isHeaderSafe(name) && isHeaderSafe(text))
            headers.insert(name, text);
    }
    return headers;
}

QString trustedUrlOr(const json::Value *value, const QString &fallback)
{
    if (!value || !value->is_string())
        return fallback;
    const QString url = json::toQString(value->get_string());
    return DouyinImportPlaybook::isTrustedUrl(url) ? url : fallback;
}

} // namespace

LinkImportHeaderConfig LinkImportHeaderConfig::fromJson(const json::Value &value)
{
    const json::Object *object = value.if_object();
    LinkImportHeaderConfig config;
    config.pageRequestHeaders = headerMembers(playbookMember(object, "pageRequestHeaders"));
    config.mediaRequestHeaders = headerMembers(playbookMember(object, "mediaRequestHeaders"));
    return config;
}

XiaohongshuLinkImportHeaderConfig
XiaohongshuLinkImportHeaderConfig::fromJson(const json::Value &value)
{
    const json::Object *object = value.if_object();
    XiaohongshuLinkImportHeaderConfig config;
    config.pcPageRequestHeaders = headerMembers(playbookMember(object, "pcPageRequestHeaders"));
    config.mobilePageRequestHeaders =
        headerMembers(playbookMember(object, "mobilePageRequestHeaders"));
    config.mediaRequestHeaders = headerMembers(playbookMember(object, "mediaRequestHeaders"));
    return config;
}

QString DouyinImportPlaybook::defaultWarmupUrl()
{
    return QStringLiteral("https://www.douyin.com/");
}

QString DouyinImportPlaybook::defaultTtwidRegisterUrl()
{
    return QStringLiteral("https://ttwid.bytedance.com/ttwid/union/register/");
}

json::Object DouyinImportPlaybook::defaultTtwidRegisterBody()
{
    return json::Object{
        {"region", "cn"},
        {"aid", 1768},
        {"needFid", false},
        {"service", "www.ixigua.com"},
        {"migrate_info", json::Object{{"ticket", ""}, {"source", "node"}}},
        {"cbUrlProtocol", "https"},
        {"union", true},
    };
}

QString DouyinImportPlaybook::defaultDetailReferer()
{
    return QStringLiteral("https://www.douyin.com/");
}

QString DouyinImportPlaybook::defaultPcWebUserAgent()
{
    return QStringLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/131.0.0.0 Safari/537.36");
}

QList<qint64> DouyinImportPlaybook::defaultRetryDelayMs()
{
    return {800, 2000};
}

QStringList DouyinImportPlaybook::trustedDomains()
{
    // The site, its shared pages, its parent company and the company's video site.
    return {QStringLiteral("douyin.com"), QStringLiteral("iesdouyin.com"),
            QStringLiteral("bytedance.com"), QStringLiteral("ixigua.com")};
}

bool DouyinImportPlaybook::isTrustedUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() ||
        parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = parsed.host().toLower();
    if (host.isEmpty())
        return false;
    for (const QString &domain : trustedDomains()) {
        if (host == domain || host.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

DouyinImportPlaybook DouyinImportPlaybook::fromJson(const json::Value &value)
{
    DouyinImportPlaybook playbook;
    const json::Object *object = value.if_object();
    if (!object)
        return playbook;

    playbook.warmupUrl = trustedUrlOr(playbookMember(object, "warmupUrl"), playbook.warmupUrl);
    playbook.ttwidRegisterUrl =
        trustedUrlOr(playbookMember(object, "ttwidRegisterUrl"), playbook.ttwidRegisterUrl);
    if (const json::Value *body = playbookMember(object, "ttwidRegisterBody");
        body && body->is_object())
        playbook.ttwidRegisterBody = body->get_object();
    playbook.detailReferer =
        trustedUrlOr(playbookMember(object, "detailReferer"), playbook.detailReferer);

    if (const json::Value *agent = playbookMember(object, "pcWebUserAgent");
        agent && agent->is_string()) {
        const QString text = json::toQString(agent->get_string());
        const QString trimmed = trimWhiteSpace(text);
        // A line break or NUL could add a header line to the request.
        if (!trimmed.isEmpty() && text.size() <= kMaxUserAgentLength && isHeaderSafe(text))
            playbook.pcWebUserAgent = trimmed;
    }

    if (const json::Value *attempts = playbookMember(object, "maxDetailAttempts")) {
        const std::optional<double> number = wholeNumber(*attempts);
        if (number && *number >= kMinDetailAttempts && *number <= kMaxDetailAttempts)
            playbook.maxDetailAttempts = static_cast<qint64>(*number);
    }

    if (const json::Value *delays = playbookMember(object, "retryDelayMs");
        delays && delays->is_array()) {
        QList<qint64> kept;
        for (const json::Value &element : delays->get_array()) {
            if (kept.size() >= kMaxRetryDelays)
                break;
            const std::optional<double> delay = wholeNumber(element);
            if (delay && *delay >= 0 && *delay <= kMaxRetryDelayMs)
                kept.append(static_cast<qint64>(*delay));
        }
        if (!kept.isEmpty())
            playbook.retryDelayMs = kept;
    }

    const json::Value *solveWaf = playbookMember(object, "solveWaf");
    playbook.solveWaf = !(solveWaf && solveWaf->is_bool() && !solveWaf->get_bool());

    const json::Value *strategy = playbookMember(object, "acChallengeStrategy");
    if (strategy && strategy->is_string() &&
        json::toQString(strategy->get_string()) == freshSignedDetailStrategy())
        playbook.acChallengeStrategy = freshSignedDetailStrategy();
    return playbook;
}

bool LinkImportConfig::allowsImportType(const QString &type) const
{
    if (disabledImportTypes.contains(type))
        return false;
    return importableChannelTypes.contains(type) || importableSingleTypes.contains(type);
}

LinkImportConfig LinkImportConfig::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LinkImportConfig");
    LinkImportConfig config;
    config.importableChannelTypes = in.valueOr<QStringList>("importableChannelTypes", {});
    config.importableSingleTypes = in.valueOr<QStringList>("importableSingleTypes", {});
    config.configRevision = in.valueOr<qint64>("configRevision", 1);

    if (const json::Value *execution = in.find("shortVideoExecution");
        execution && execution->is_object())
        config.shortVideoExecution = textMembers(execution);

    if (const json::Value *disabled = in.find("disabledImportTypes")) {
        if (!disabled->is_array())
            json::throwTypeError("disabledImportTypes", "list", *disabled);
        for (const json::Value &element : disabled->get_array()) {
            if (element.is_string())
                config.disabledImportTypes.append(json::toQString(element.get_string()));
        }
    }

    const auto headers = [&in](std::string_view key) -> std::optional<LinkImportHeaderConfig> {
        const json::Value *object = in.find(key);
        if (!object || !object->is_object())
            return std::nullopt;
        return LinkImportHeaderConfig::fromJson(*object);
    };
    config.bilibiliHeaders = headers("bilibiliHeaders");
    config.douyinHeaders = headers("douyinHeaders");
    if (const json::Value *playbook = in.find("douyinPlaybook"); playbook && playbook->is_object())
        config.douyinPlaybook = DouyinImportPlaybook::fromJson(*playbook);
    config.tiktokHeaders = headers("tiktokHeaders");
    if (const json::Value *xiaohongshu = in.find("xiaohongshuHeaders");
        xiaohongshu && xiaohongshu->is_object())
        config.xiaohongshuHeaders = XiaohongshuLinkImportHeaderConfig::fromJson(*xiaohongshu);
    return config;
}

} // namespace velmo
