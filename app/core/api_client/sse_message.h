#pragma once

// One message of a streamed AI answer, as the event-stream parser makes it from a data line
// (SseMessage::fromJson of the line's object).
// The kinds arrive under hyphenated wire names ("start-step", "text-delta"); a message of any
// other kind is kept whole as `SseUnknown`. Messages are never read from JSON; written, each
// gives its field and then its tag under "runtimeType" ("startStep", "textDelta").
//
//     const SseMessage message = SseMessage::TextDelta{QStringLiteral("Hel")};
//     if (const auto *delta = message.get<SseMessage::TextDelta>())
//         script += delta->delta;

#include "core/json/json_writer.h"
#include "core/json/shared_object.h"

#include <QString>
#include <optional>
#include <type_traits>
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
    unknown,
};

// The kind a message's "type" names on the wire, compared exactly; null for null and for any
// other text. No wire name gives `unknown`.
std::optional<SseMessageType> sseMessageTypeFromString(const std::optional<QString> &type);

class SseMessage
{
public:
    // The answer begins.
    struct Start
    {
        bool operator==(const Start &) const = default;
    };
    // A step of the answer begins.
    struct StartStep
    {
        bool operator==(const StartStep &) const = default;
    };
    // A block of reasoning text begins; `id` is the server's id of the block.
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
    // The next piece of answer text, appended in arrival order.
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
    // The answer is finished; "unknown" when the server gave no reason.
    struct Finish
    {
        QString finishReason = QStringLiteral("unknown");
        bool operator==(const Finish &) const = default;
    };
    // The stream has ended: the data line "[DONE]" or a message of the kind "done".
    struct SseDone
    {
        bool operator==(const SseDone &) const = default;
    };
    // A message of a kind not listed above, as its decoded JSON object; the word-detail and
    // sentence-learning streams read their own "type" from it.
    struct SseUnknown
    {
        json::SharedObject data;
        bool operator==(const SseUnknown &) const = default;
    };

    using Alternative =
        std::variant<Start, StartStep, ReasoningStart, ReasoningDelta, ReasoningEnd, TextStart,
                     TextDelta, TextEnd, FinishStep, Finish, SseDone, SseUnknown>;

    SseMessage() = default;
    template<typename T>
        requires std::is_constructible_v<Alternative, T>
    SseMessage(T alternative)
        : m_alternative(std::move(alternative))
    {}

    // Reads one event object by its "type"; throws json::TypeError when "type" is present but
    // not a text. Any other kind, or none, gives SseUnknown with the whole object.
    static SseMessage fromJson(const json::Object &object);

    const Alternative &alternative() const { return m_alternative; }
    template<typename T>
    const T *get() const
    {
        return std::get_if<T>(&m_alternative);
    }
    template<typename T>
    bool is() const
    {
        return std::holds_alternative<T>(m_alternative);
    }
    SseMessageType type() const;
    // "start", "startStep", ..., "done", "unknown".
    QString runtimeType() const;

    // Values of different alternatives are never equal; `SseUnknown` compares its data deeply.
    bool operator==(const SseMessage &) const = default;
    json::Object toJson() const;
    // "SseMessage.textDelta(delta: Hel)", "SseMessage.start()".
    QString toString() const;

private:
    Alternative m_alternative;
};

size_t qHash(const SseMessage::Start &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::StartStep &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::ReasoningStart &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::ReasoningDelta &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::ReasoningEnd &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::TextStart &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::TextDelta &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::TextEnd &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::FinishStep &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::Finish &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::SseDone &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage::SseUnknown &record, size_t seed = 0) noexcept;
size_t qHash(const SseMessage &record, size_t seed = 0) noexcept;

} // namespace velmo
