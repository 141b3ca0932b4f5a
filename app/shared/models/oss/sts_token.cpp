#include "shared/models/oss/sts_token.h"

#include "core/logging/redaction.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

StsToken StsToken::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "StsToken");
    StsToken token;
    token.accessKeyId = in.required<QString>("AccessKeyId");
    token.accessKeySecret = in.required<QString>("AccessKeySecret");
    token.securityToken = in.required<QString>("SecurityToken");
    token.expiration = in.required<DateTime>("Expiration");
    token.prefix = in.required<QString>("prefix");
    token.endpoint = in.optional<QString>("endpoint");
    return token;
}

json::Object StsToken::toJson() const
{
    json::ObjectWriter out;
    out.set("AccessKeyId", accessKeyId)
        .set("AccessKeySecret", accessKeySecret)
        .set("SecurityToken", securityToken)
        .set("Expiration", expiration)
        .set("prefix", prefix)
        .set("endpoint", endpoint);
    return out.take();
}

QString StsToken::toString() const
{
    return RecordText("StsToken")
        .field("accessKeyId", accessKeyId)
        .field("accessKeySecret", redactedValue())
        .field("securityToken", redactedValue())
        .field("expiration", expiration)
        .field("prefix", prefix)
        .field("endpoint", endpoint)
        .take();
}

VELMO_RECORD_HASH(StsToken)

} // namespace velmo
