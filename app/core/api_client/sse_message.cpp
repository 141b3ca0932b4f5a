#include "core/api_client/sse_message.h"

#include <array>

namespace velmo {

namespace {

struct WireName
{
    SseMessageType type;
    QLatin1String name;
};

constexpr std::array<WireName, 11> kWireNames{{
    {SseMessageType::start, QLatin1String("start")},
    {SseMessageType::startStep, QLatin1String("start-step")},
    {SseMessageType::reasoningStart, QLatin1String("reasoning-start")},
    {SseMessageType::reasoningDelta, QLatin1String("reasoning-delta")},
    {SseMessageType::reasoningEnd, QLatin1String("reasoning-end")},
    {SseMessageType::textStart, QLatin1String("text-start")},
    {SseMessageType::textDelta, QLatin1String("text-delta")},
    {SseMessageType::textEnd, QLatin1String("text-end")},
    {SseMessageType::finishStep, QLatin1String("finish-step")},
    {SseMessageType::finish, QLatin1String("finish")},
    {SseMessageType::done, QLatin1String("done")},
}};

QString textOr(const json::Object &object, std::string_view key, const QString &fallback)
{
    const json::Value *value = object.if_contains(key);
    if (!value || !value->is_string())
        return fallback;
    return json::toQString(value->get_string());
}

} // namespace

std::optional<SseMessageType> sseMessageTypeFromString(QStringView type)
{
    for (const WireName &entry : kWireNames) {
        if (type == entry.name)
            return entry.type;
    }
    return std::nullopt;
}

QString toWireName(SseMessageType type)
{
    for (const WireName &entry : kWireNames) {
        if (entry.type == type)
            return entry.name;
    }
    return QString();
}

SseMessage SseMessage::fromJson(const json::Object &object)
{
    const json::Value *typeValue = object.if_contains("type");
    if (typeValue && !typeValue->is_null() && !typeValue->is_string())
        throw json::TypeError("The event's type is not a text");
    const std::optional<SseMessageType> type =
        typeValue && typeValue->is_string() ? sseMessageTypeFromString(json::toQString(typeValue->get_string()))
                                            : std::nullopt;
    if (!type)
        return SseUnknown{object};
    switch (*type) {
    case SseMessageType::start: return Start{};
    case SseMessageType::startStep: return StartStep{};
    case SseMessageType::reasoningStart: return ReasoningStart{textOr(object, "id", QString())};
    case SseMessageType::reasoningDelta: return ReasoningDelta{textOr(object, "delta", QString())};
    case SseMessageType::reasoningEnd: return ReasoningEnd{textOr(object, "id", QString())};
    case SseMessageType::textStart: return TextStart{textOr(object, "id", QString())};
    case SseMessageType::textDelta: return TextDelta{textOr(object, "delta", QString())};
    case SseMessageType::textEnd: return TextEnd{textOr(object, "id", QString())};
    case SseMessageType::finishStep: return FinishStep{};
    case SseMessageType::finish: return Finish{textOr(object, "finishReason", QStringLiteral("unknown"))};
    case SseMessageType::done: return SseDone{};
    }
    return SseUnknown{object};
}

std::optional<SseMessageType> SseMessage::type() const
{
    if (is<SseUnknown>())
        return std::nullopt;
    return static_cast<SseMessageType>(m_value.index());
}

QString SseMessage::toString() const
{
    return std::visit(
        [](const auto &message) -> QString {
            using M = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<M, Start>)
                return QStringLiteral("Start()");
            else if constexpr (std::is_same_v<M, StartStep>)
                return QStringLiteral("StartStep()");
            else if constexpr (std::is_same_v<M, ReasoningStart>)
                return QStringLiteral("ReasoningStart(id: ") + message.id + QLatin1Char(')');
            else if constexpr (std::is_same_v<M, ReasoningDelta>)
                return QStringLiteral("ReasoningDelta(delta: ") + message.delta + QLatin1Char(')');
            else if constexpr (std::is_same_v<M, ReasoningEnd>)
                return QStringLiteral("ReasoningEnd(id: ") + message.id + QLatin1Char(')');
            else if constexpr (std::is_same_v<M, TextStart>)
                return QStringLiteral("TextStart(id: ") + message.id + QLatin1Char(')');
            else if constexpr (std::is_same_v<M, TextDelta>)
                return QStringLiteral("TextDelta(delta: ") + message.delta + QLatin1Char(')');
            else if constexpr (std::is_same_v<M, TextEnd>)
                return QStringLiteral("TextEnd(id: ") + message.id + QLatin1Char(')');
            else if constexpr (std::is_same_v<M, FinishStep>)
                return QStringLiteral("FinishStep()");
            else if constexpr (std::is_same_v<M, Finish>)
                return QStringLiteral("Finish(finishReason: ") + message.finishReason + QLatin1Char(')');
            else if constexpr (std::is_same_v<M, SseDone>)
                return QStringLiteral("SseDone()");
            else
                return QStringLiteral("SseUnknown(data: ") + QString::fromUtf8(json::toText(message.data)) +
                       QLatin1Char(')');
        },
        m_value);
}

} // namespace velmo
