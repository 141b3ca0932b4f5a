#pragma once

// Whether the user has let the server reach the Baidu Netdisk cloud drive, and which drive
// account is linked.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>
#include <optional>

namespace velmo {

struct BaiduNetdiskAccount
{
    // The drive user's numeric id.
    std::optional<qint64> uk;
    // The account's name at the provider.
    std::optional<QString> baiduName;
    // The account's drive nickname.
    std::optional<QString> netdiskName;
    std::optional<QString> avatarUrl;

    // The provider name without white space at either end; null when nothing is left.
    std::optional<QString> accountName() const;
    // The nickname, else the account name, else the numeric id in decimal, else null.
    std::optional<QString> displayName() const;

    bool operator==(const BaiduNetdiskAccount &) const = default;
    static BaiduNetdiskAccount fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BaiduNetdiskAccount &record, size_t seed = 0) noexcept;

struct BaiduNetdiskAuthStatus
{
    bool authorized = false;
    // The drive's membership level, carried as reported.
    std::optional<qint64> vipType;
    std::optional<BaiduNetdiskAccount> account;

    bool operator==(const BaiduNetdiskAuthStatus &) const = default;
    static BaiduNetdiskAuthStatus fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BaiduNetdiskAuthStatus &record, size_t seed = 0) noexcept;

} // namespace velmo
