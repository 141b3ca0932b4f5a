#pragma once

// Temporary object-storage credentials as the server's credential endpoints return them. Object
// keys are formed under `prefix` ("<prefix>/<name>"); a null `endpoint` means the uploader's
// own default endpoint. The key secret and the security token are secrets: the text form masks
// them.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"

#include <QString>
#include <optional>

namespace velmo {

struct StsToken
{
    // Wire key "AccessKeyId".
    QString accessKeyId;
    // Wire key "AccessKeySecret"; signs storage requests.
    QString accessKeySecret;
    // Wire key "SecurityToken"; accompanies the key on every storage request.
    QString securityToken;
    // Wire key "Expiration".
    DateTime expiration;
    QString prefix;
    std::optional<QString> endpoint;

    bool operator==(const StsToken &) const = default;
    // Every field but `endpoint` is required: a missing, null or non-text value throws
    // json::TypeError, a bad date json::FormatError. No credential is ever defaulted.
    static StsToken fromJson(const json::Value &value);
    // The same keys as read, `endpoint` written as null when absent.
    json::Object toJson() const;
    // The secret and the token print as the redaction mask; the key id shows.
    QString toString() const;
};

size_t qHash(const StsToken &record, size_t seed = 0) noexcept;

} // namespace velmo
