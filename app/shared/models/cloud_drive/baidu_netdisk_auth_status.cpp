#include "shared/models/cloud_drive/baidu_netdisk_auth_status.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "core/utils/white_space.h"

namespace velmo {

namespace {

std::optional<QString> normalizedNetdiskName(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    QString trimmed = trimWhiteSpace(*name);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

std::optional<QString> BaiduNetdiskAccount::accountName() const
{
    return normalizedNetdiskName(baiduName);
}

std::optional<QString> BaiduNetdiskAccount::displayName() const
{
    if (std::optional<QString> nickname = normalizedNetdiskName(netdiskName))
        return nickname;
    if (std::optional<QString> account = accountName())
        return account;
    if (uk)
        return QString::number(*uk);
    return std::nullopt;
}

BaiduNetdiskAccount BaiduNetdiskAccount::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskAccount");
    BaiduNetdiskAccount account;
    account.uk = in.optional<qint64>("uk");
    account.baiduName = in.optional<QString>("baiduName");
    account.netdiskName = in.optional<QString>("netdiskName");
    account.avatarUrl = in.optional<QString>("avatarUrl");
    return account;
}

json::Object BaiduNetdiskAccount::toJson() const
{
    json::ObjectWriter out;
    out.set("uk", uk)
        .set("baiduName", baiduName)
        .set("netdiskName", netdiskName)
        .set("avatarUrl", avatarUrl);
    return out.take();
}

QString BaiduNetdiskAccount::toString() const
{
    return RecordText("BaiduNetdiskAccount")
        .field("uk", uk)
        .field("baiduName", baiduName)
        .field("netdiskName", netdiskName)
        .field("avatarUrl", avatarUrl)
        .take();
}

BaiduNetdiskAuthStatus BaiduNetdiskAuthStatus::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BaiduNetdiskAuthStatus");
    BaiduNetdiskAuthStatus status;
    status.authorized = in.valueOr<bool>("authorized", false);
    status.vipType = in.optional<qint64>("vipType");
    status.account = in.optional<BaiduNetdiskAccount>("account");
    return status;
}

json::Object BaiduNetdiskAuthStatus::toJson() const
{
    json::ObjectWriter out;
    out.set("authorized", authorized).set("vipType", vipType).set("account", account);
    return out.take();
}

QString BaiduNetdiskAuthStatus::toString() const
{
    return RecordText("BaiduNetdiskAuthStatus")
        .field("authorized", authorized)
        .field("vipType", vipType)
        .field("account", account)
        .take();
}

VELMO_RECORD_HASH(BaiduNetdiskAccount)
VELMO_RECORD_HASH(BaiduNetdiskAuthStatus)

} // namespace velmo
