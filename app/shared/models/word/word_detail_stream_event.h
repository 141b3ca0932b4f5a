#pragma once

// The events of the streamed word detail: the detail as far as the server has generated it, and
// the complete detail that ends the stream.

#include "shared/models/word/translate.h"

#include <QString>

#include <variant>

namespace velmo {

struct WordDetailStreamPartial
{
    WordTranslate payload;

    bool operator==(const WordDetailStreamPartial &) const = default;
    QString toString() const;
};

size_t qHash(const WordDetailStreamPartial &record, size_t seed = 0) noexcept;

struct WordDetailStreamDone
{
    WordTranslate payload;

    bool operator==(const WordDetailStreamDone &) const = default;
    QString toString() const;
};

size_t qHash(const WordDetailStreamDone &record, size_t seed = 0) noexcept;

// One of the two, and nothing else.
struct WordDetailStreamEvent
{
    std::variant<WordDetailStreamPartial, WordDetailStreamDone> value;

    WordDetailStreamEvent(WordDetailStreamPartial partial)
        : value(std::move(partial))
    {}
    WordDetailStreamEvent(WordDetailStreamDone done)
        : value(std::move(done))
    {}

    bool isDone() const { return std::holds_alternative<WordDetailStreamDone>(value); }
    // The word detail either member carries.
    const WordTranslate &payload() const
    {
        return std::visit([](const auto &event) -> const WordTranslate & { return event.payload; },
                          value);
    }

    bool operator==(const WordDetailStreamEvent &) const = default;
    QString toString() const;
};

size_t qHash(const WordDetailStreamEvent &record, size_t seed = 0) noexcept;

} // namespace velmo
