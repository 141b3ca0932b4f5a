#include "shared/sync/outbox_record.h"

#include "core/api_client/value_traits.h"
#include "core/json/json_writer.h"
#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"
#include <QHash>

namespace velmo {

const json::EnumCodec<OutboxSemantics> &outboxSemanticsCodec()
{
    static const json::EnumCodec<OutboxSemantics> codec(
        "OutboxSemantics", {{OutboxSemantics::additive, "additive", "additive"},
                            {OutboxSemantics::lastWriteWins, "lastWriteWins", "lastWriteWins"},
                            {OutboxSemantics::event, "event", "event"}});
    return codec;
}

const json::EnumCodec<OutboxRetention> &outboxRetentionCodec()
{
    static const json::EnumCodec<OutboxRetention> codec(
        "OutboxRetention", {{OutboxRetention::bestEffort, "bestEffort", "bestEffort"},
                            {OutboxRetention::durable, "durable", "durable"}});
    return codec;
}

const json::EnumCodec<OutboxStatus> &outboxStatusCodec()
{
    static const json::EnumCodec<OutboxStatus> codec(
        "OutboxStatus",
        {{OutboxStatus::pending, "pending", "pending"}, {OutboxStatus::dead, "dead", "dead"}});
    return codec;
}

OutboxRecord OutboxRecord::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "OutboxRecord");
    OutboxRecord record;
    record.opId = in.required<QString>("opId");
    record.userId = in.required<QString>("userId");
    record.kind = in.required<QString>("kind");
    record.semantics = in.required("semantics", outboxSemanticsCodec());
    record.method = in.required<QString>("method");
    record.endpoint = in.required<QString>("endpoint");
    record.payload = in.required<json::SharedObject>("payload");
    record.clientCreatedAt = in.required<DateTime>("clientCreatedAt");
    record.dedupKey = in.optional<QString>("dedupKey");
    record.retention = in.valueOr("retention", outboxRetentionCodec(), OutboxRetention::bestEffort);
    record.attempts = in.valueOr<qint64>("attempts", 0);
    record.nextAttemptAt = in.optional<DateTime>("nextAttemptAt");
    record.status = in.valueOr("status", outboxStatusCodec(), OutboxStatus::pending);
    return record;
}

json::Object OutboxRecord::toJson() const
{
    json::ObjectWriter out;
    out.set("opId", opId)
        .set("userId", userId)
        .set("kind", kind)
        .set("semantics", semantics, outboxSemanticsCodec())
        .set("method", method)
        .set("endpoint", endpoint)
        .set("payload", payload)
        .set("clientCreatedAt", clientCreatedAt)
        .set("dedupKey", dedupKey)
        .set("retention", retention, outboxRetentionCodec())
        .set("attempts", attempts)
        .set("nextAttemptAt", nextAttemptAt)
        .set("status", status, outboxStatusCodec());
    return out.take();
}

QString OutboxRecord::toString() const
{
    return RecordText("OutboxRecord")
        .field("opId", opId)
        .field("userId", userId)
        .field("kind", kind)
        .field("semantics", semantics, outboxSemanticsCodec())
        .field("method", method)
        .field("endpoint", endpoint)
        .field("payload", payload)
        .field("clientCreatedAt", clientCreatedAt)
        .field("dedupKey", dedupKey)
        .field("retention", retention, outboxRetentionCodec())
        .field("attempts", attempts)
        .field("nextAttemptAt", nextAttemptAt)
        .field("status", status, outboxStatusCodec())
        .take();
}

VELMO_RECORD_HASH(OutboxRecord)

} // namespace velmo
