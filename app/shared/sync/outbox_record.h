#pragma once

// One learning event that still has to reach the server, kept as a ready-made request (method,
// endpoint, JSON body) with its bookkeeping. Stored as one JSON object per record in the
// account's outbox box, keyed by `opId`.

#include "core/json/json.h"
#include "core/json/json_reader.h"
#include "core/json/shared_object.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace velmo {

enum class OutboxSemantics {
    additive,
    // Replaces older records of the same dedupKey when stored.
    lastWriteWins,
    event,
};

enum class OutboxRetention {
    // Dropped once older than 72 hours.
    bestEffort,
    // Kept until sent.
    durable,
};

enum class OutboxStatus {
    pending,
    // Given up after too many rejected attempts; never sent again.
    dead,
};

const json::EnumCodec<OutboxSemantics> &outboxSemanticsCodec();
const json::EnumCodec<OutboxRetention> &outboxRetentionCodec();
const json::EnumCodec<OutboxStatus> &outboxStatusCodec();

struct OutboxRecord
{
    QString opId;
    QString userId;
    // "playProgress", "playSessionStats", "sentenceSnip", "sentenceSnipNote".
    QString kind;
    OutboxSemantics semantics = OutboxSemantics::additive;
    // "PATCH", "PUT" or "POST".
    QString method;
    // A path under the server's base address.
    QString endpoint;
    // The request body, compared by content.
    json::SharedObject payload;
    // When the event happened on the client: the replay order and the age for purging.
    DateTime clientCreatedAt;
    std::optional<QString> dedupKey;
    OutboxRetention retention = OutboxRetention::bestEffort;
    // Attempts the server rejected.
    qint64 attempts = 0;
    // Carried through reads and writes.
    std::optional<DateTime> nextAttemptAt;
    OutboxStatus status = OutboxStatus::pending;

    bool operator==(const OutboxRecord &) const = default;

    // Throws json::TypeError, json::FormatError or json::ArgumentError; read whole or not at all.
    static OutboxRecord fromJson(const json::Value &value);
    json::Object toJson() const;
    // "OutboxRecord(opId: ..., userId: ..., ..., status: OutboxStatus.pending)".
    QString toString() const;
};

size_t qHash(const OutboxRecord &record, size_t seed = 0) noexcept;

} // namespace velmo
