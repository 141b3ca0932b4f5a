#include "shared/models/practice/retelling.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<RetellingInteractionMode> &retellingInteractionModeCodec()
{
    using Mode = RetellingInteractionMode;
    static const json::EnumCodec<Mode> codec(
        "RetellingInteractionMode", {
                                        {Mode::conversation, "conversation", "conversation"},
                                        {Mode::chat, "chat", "chat"},
                                    });
    return codec;
}

RetellingExpressionSuggestion RetellingExpressionSuggestion::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "RetellingExpressionSuggestion");
    RetellingExpressionSuggestion suggestion;
    suggestion.original = in.valueOr<QString>("original", QString());
    suggestion.replacement = in.valueOr<QString>("replacement", QString());
    suggestion.reason = in.valueOr<QString>("reason", QString());
    return suggestion;
}

json::Object RetellingExpressionSuggestion::toJson() const
{
    json::ObjectWriter out;
    out.set("original", original).set("replacement", replacement).set("reason", reason);
    return out.take();
}

QString RetellingExpressionSuggestion::toString() const
{
    return RecordText("RetellingExpressionSuggestion")
        .field("original", original)
        .field("replacement", replacement)
        .field("reason", reason)
        .take();
}

bool RetellingSessionMessage::isVoice() const
{
    return mode == speechMode();
}

RetellingSessionMessage RetellingSessionMessage::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "RetellingSessionMessage");
    RetellingSessionMessage message;
    message.role = in.required<QString>("role");
    message.content = in.valueOr<QString>("content", QString());
    message.mode = in.optional<QString>("mode");
    message.interactionMode = in.optional<QString>("interactionMode");
    message.responseStatus = in.optional<QString>("responseStatus");
    message.turnId = in.optional<qint64>("turnId");
    message.turnIndex = in.optional<qint64>("turnIndex");
    message.audioUrl = in.optional<QString>("audioUrl");
    message.audioPlayUrl = in.optional<QString>("audioPlayUrl");
    message.durationSeconds = in.optional<qint64>("durationSeconds");
    message.suggestion = in.optional<RetellingExpressionSuggestion>("suggestion");
    return message;
}

json::Object RetellingSessionMessage::toJson() const
{
    json::ObjectWriter out;
    out.set("role", role)
        .set("content", content)
        .set("mode", mode)
        .set("interactionMode", interactionMode)
        .set("responseStatus", responseStatus)
        .set("turnId", turnId)
        .set("turnIndex", turnIndex)
        .set("audioUrl", audioUrl)
        .set("audioPlayUrl", audioPlayUrl)
        .set("durationSeconds", durationSeconds)
        .set("suggestion", suggestion);
    return out.take();
}

QString RetellingSessionMessage::toString() const
{
    return RecordText("RetellingSessionMessage")
        .field("role", role)
        .field("content", content)
        .field("mode", mode)
        .field("interactionMode", interactionMode)
        .field("responseStatus", responseStatus)
        .field("turnId", turnId)
        .field("turnIndex", turnIndex)
        .field("liveTurnSequence", liveTurnSequence)
        .field("provisional", provisional)
        .field("audioUrl", audioUrl)
        .field("audioPlayUrl", audioPlayUrl)
        .field("durationSeconds", durationSeconds)
        .field("suggestion", suggestion)
        .field("localPath", localPath)
        .take();
}

RetellingSession RetellingSession::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "RetellingSession");
    RetellingSession session;
    session.messages = in.optional<QList<RetellingSessionMessage>>("messages");
    session.opening = in.optional<QString>("opening");
    return session;
}

json::Object RetellingSession::toJson() const
{
    json::ObjectWriter out;
    out.set("messages", messages).set("opening", opening);
    return out.take();
}

QString RetellingSession::toString() const
{
    return RecordText("RetellingSession")
        .field("messages", messages)
        .field("opening", opening)
        .take();
}

VELMO_RECORD_HASH(RetellingExpressionSuggestion)
VELMO_RECORD_HASH(RetellingSessionMessage)
VELMO_RECORD_HASH(RetellingSession)

} // namespace velmo
