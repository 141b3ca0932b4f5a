#pragma once

// The messages of a streamed AI answer, one per "data: " line of a server-sent event stream,
// told apart by the JSON member `type`:
//
//     "start" Start, "start-step" StartStep, "reasoning-start" ReasoningStart,
//     "reasoning-delta" ReasoningDelta, "reasoning-end" ReasoningEnd, "text-start" TextStart,
//     "text-delta" TextDelta, "text-end" TextEnd, "finish-step" FinishStep, "finish" Finish,
//     "done" SseDone; any other type, or none, SseUnknown with the whole object.

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <variant>

namespace velmo {

enum class SseMessageType {
    start,
    startStep,
    reasoningStart,
    reasoningDelta,
    reasoningEnd,
    textStart,
    textDelta,
    textEnd,
    finishStep,
    finish,
    done,
};

// The kind a wire type names; nothing for any other text.
std::optional<SseMessageType> sseMessageTypeFromString(QStringView type);
QString toWireName(SseMessageType type);

class SseMessage
{
public:
    struct Start
    {
        bool operator==(const Start &) const = default;
    };
    struct StartStep
    {
        bool operator==(const StartStep &) const = default;
    };
    struct ReasoningStart
    {
        QString id;
        bool operator==(const ReasoningStart &) const = default;
    };
    struct ReasoningDelta
    {
        QString delta;
        bool operator==(const ReasoningDelta &) const = default;
    };
    struct ReasoningEnd
    {
        QString id;
        bool operator==(const ReasoningEnd &) const = default;
    };
    struct TextStart
    {
        QString id;
        bool operator==(const TextStart &) const = default;
    };
    struct TextDelta
    {
        QString delta;
        bool operator==(const TextDelta &) const = default;
    };
    struct TextEnd
    {
        QString id;
        bool operator==(const TextEnd &) const = default;
    };
    struct FinishStep
    {
        bool operator==(const FinishStep &) const = default;
    };
    struct Finish
    {
        QString finishReason = QStringLiteral("unknown");
        bool operator==(const Finish &) const = default;
    };
    struct SseDone
    {
        bool operator==(const SseDone &) const = default;
    };
    // An event of a type the general messages do not cover; features with events of their own
    // read the object themselves.
    struct SseUnknown
    {
        json::Object data;
        bool operator==(const SseUnknown &) const = default;
    };

    using Value = std::variant<Start, StartStep, ReasoningStart, ReasoningDelta, ReasoningEnd, TextStart, TextDelta,
                               TextEnd, FinishStep, Finish, SseDone, SseUnknown>;

    template<typename M>
    SseMessage(M message) : m_value(std::move(message))
    {}

    // Reads one event object; throws json::TypeError when `type` is present but not a text.
    static SseMessage fromJson(const json::Object &object);

    const Value &value() const { return m_value; }
    template<typename M>
    bool is() const
    {
        return std::holds_alternative<M>(m_value);
    }
    template<typename M>
    const M *as() const
    {
        return std::get_if<M>(&m_value);
    }
    // The kind; nothing for SseUnknown.
    std::optional<SseMessageType> type() const;
    // "TextDelta(delta: Hi)", for diagnostics.
    QString toString() const;

    bool operator==(const SseMessage &) const = default;

private:
    Value m_value;
};

} // namespace velmo
