#include "core/api_client/sse_message.h"

#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"
#include <array>
#include <utility>

namespace velmo {

namespace {

// Wire names in the order they are tried.
constexpr std::array<std::pair<const char *, SseMessageType>, 11> kSseWireNames = {{
    {"start", SseMessageType::start},
    {"start-step", SseMessageType::startStep},
    {"reasoning-start", SseMessageType::reasoningStart},
    {"reasoning-delta", SseMessageType::reasoningDelta},
    {"reasoning-end", SseMessageType::reasoningEnd},
    {"text-start", SseMessageType::textStart},
    {"text-delta", SseMessageType::textDelta},
    {"text-end", SseMessageType::textEnd},
    {"finish-step", SseMessageType::finishStep},
    {"finish", SseMessageType::finish},
    {"done", SseMessageType::done},
}};

// The tag written under "runtimeType", which is also the constructor name of the text form.
const char *sseTag(SseMessageType type)
{
    switch (type) {
    case SseMessageType::start:
        return "start";
    case SseMessageType::startStep:
        return "startStep";
    case SseMessageType::reasoningStart:
        return "reasoningStart";
    case SseMessageType::reasoningDelta:
        return "reasoningDelta";
    case SseMessageType::reasoningEnd:
        return "reasoningEnd";
    case SseMessageType::textStart:
        return "textStart";
    case SseMessageType::textDelta:
        return "textDelta";
    case SseMessageType::textEnd:
        return "textEnd";
    case SseMessageType::finishStep:
        return "finishStep";
    case SseMessageType::finish:
        return "finish";
    case SseMessageType::done:
        return "done";
    case SseMessageType::unknown:
        return "unknown";
    }
    return "unknown";
}

struct SseField
{
    const char *name = nullptr;
    json::Value value;
    QString text;
};

// The alternative's one field, if it has one.
std::optional<SseField> sseFieldOf(const SseMessage::Alternative &alternative)
{
    using M = SseMessage;
    return std::visit(
        [](const auto &message) -> std::optional<SseField> {
            using T = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<T, M::ReasoningStart> ||
                          std::is_same_v<T, M::ReasoningEnd> || std::is_same_v<T, M::TextStart> ||
                          std::is_same_v<T, M::TextEnd>) {
                return SseField{"id", json::toValue(message.id), message.id};
            } else if constexpr (std::is_same_v<T, M::ReasoningDelta> ||
                                 std::is_same_v<T, M::TextDelta>) {
                return SseField{"delta", json::toValue(message.delta), message.delta};
            } else if constexpr (std::is_same_v<T, M::Finish>) {
                return SseField{"finishReason", json::toValue(message.finishReason),
                                message.finishReason};
            } else if constexpr (std::is_same_v<T, M::SseUnknown>) {
                QString text;
                appendDebug(text, message.data);
                return SseField{"data", json::Value(message.data.object()), text};
            } else {
                return std::nullopt;
            }
        },
        alternative);
}

} // namespace

std::optional<SseMessageType> sseMessageTypeFromString(const std::optional<QString> &type)
{
    if (!type)
        return std::nullopt;
    for (const auto &[name, kind] : kSseWireNames) {
        if (*type == QLatin1String(name))
            return kind;
    }
    return std::nullopt;
}

namespace {

QString textOr(const json::Object &object, std::string_view key, const QString &fallback)
{
    const json::Value *value = object.if_contains(key);
    if (!value || !value->is_string())
        return fallback;
    return json::toQString(value->get_string());
}

} // namespace

SseMessage SseMessage::fromJson(const json::Object &object)
{
    const json::Value *typeValue = object.if_contains("type");
    if (typeValue && !typeValue->is_null() && !typeValue->is_string())
        throw json::TypeError("The event's type is not a text");
    const std::optional<SseMessageType> type =
        typeValue && typeValue->is_string()
            ? sseMessageTypeFromString(json::toQString(typeValue->get_string()))
            : std::nullopt;
    if (!type)
        return SseUnknown{json::SharedObject(object)};
    switch (*type) {
    case SseMessageType::start:
        return Start{};
    case SseMessageType::startStep:
        return StartStep{};
    case SseMessageType::reasoningStart:
        return ReasoningStart{textOr(object, "id", QString())};
    case SseMessageType::reasoningDelta:
        return ReasoningDelta{textOr(object, "delta", QString())};
    case SseMessageType::reasoningEnd:
        return ReasoningEnd{textOr(object, "id", QString())};
    case SseMessageType::textStart:
        return TextStart{textOr(object, "id", QString())};
    case SseMessageType::textDelta:
        return TextDelta{textOr(object, "delta", QString())};
    case SseMessageType::textEnd:
        return TextEnd{textOr(object, "id", QString())};
    case SseMessageType::finishStep:
        return FinishStep{};
    case SseMessageType::finish:
        return Finish{textOr(object, "finishReason", QStringLiteral("unknown"))};
    case SseMessageType::done:
        return SseDone{};
    case SseMessageType::unknown:
        break;
    }
    return SseUnknown{json::SharedObject(object)};
}

SseMessageType SseMessage::type() const
{
    // The alternatives stand in the order of the kinds.
    return static_cast<SseMessageType>(m_alternative.index());
}

QString SseMessage::runtimeType() const
{
    return QString::fromLatin1(sseTag(type()));
}

json::Object SseMessage::toJson() const
{
    json::Object object;
    if (std::optional<SseField> field = sseFieldOf(m_alternative))
        object[field->name] = std::move(field->value);
    object["runtimeType"] = json::toValue(runtimeType());
    return object;
}

QString SseMessage::toString() const
{
    QString text = QStringLiteral("SseMessage.") + runtimeType() + QLatin1Char('(');
    if (const std::optional<SseField> field = sseFieldOf(m_alternative))
        text += QLatin1String(field->name) + QLatin1String(": ") + field->text;
    return text + QLatin1Char(')');
}

VELMO_RECORD_HASH(SseMessage::Start)
VELMO_RECORD_HASH(SseMessage::StartStep)
VELMO_RECORD_HASH(SseMessage::ReasoningStart)
VELMO_RECORD_HASH(SseMessage::ReasoningDelta)
VELMO_RECORD_HASH(SseMessage::ReasoningEnd)
VELMO_RECORD_HASH(SseMessage::TextStart)
VELMO_RECORD_HASH(SseMessage::TextDelta)
VELMO_RECORD_HASH(SseMessage::TextEnd)
VELMO_RECORD_HASH(SseMessage::FinishStep)
VELMO_RECORD_HASH(SseMessage::Finish)
VELMO_RECORD_HASH(SseMessage::SseDone)
VELMO_RECORD_HASH(SseMessage::SseUnknown)
size_t qHash(const SseMessage &record, size_t seed) noexcept
{
    return hashValue(record.alternative(), seed);
}

} // namespace velmo
