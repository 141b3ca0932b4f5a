#pragma once

// What happens when one play of a repeated sentence ends.

#include <QString>
#include <optional>
#include <variant>

namespace velmo {

struct SingleSentenceLoopState
{
    int sentenceIndex = 0;
    int playedCount = 0;
    std::optional<int> targetCount; // absent: unlimited

    bool operator==(const SingleSentenceLoopState &) const = default;
};

size_t qHash(const SingleSentenceLoopState &record, size_t seed = 0) noexcept;

struct SingleSentenceLoopRepeat
{
    bool operator==(const SingleSentenceLoopRepeat &) const = default;
};

size_t qHash(const SingleSentenceLoopRepeat &record, size_t seed = 0) noexcept;
struct SingleSentenceLoopAdvance
{
    bool operator==(const SingleSentenceLoopAdvance &) const = default;
};

size_t qHash(const SingleSentenceLoopAdvance &record, size_t seed = 0) noexcept;
struct SingleSentenceLoopStop
{
    bool operator==(const SingleSentenceLoopStop &) const = default;
};

size_t qHash(const SingleSentenceLoopStop &record, size_t seed = 0) noexcept;
using SingleSentenceLoopAction =
    std::variant<SingleSentenceLoopRepeat, SingleSentenceLoopAdvance, SingleSentenceLoopStop>;

struct SingleSentenceLoopTransition
{
    SingleSentenceLoopState next;
    bool persistState = false;
    SingleSentenceLoopAction action;

    bool operator==(const SingleSentenceLoopTransition &) const = default;

    bool isRepeat() const { return std::holds_alternative<SingleSentenceLoopRepeat>(action); }
    bool isAdvance() const { return std::holds_alternative<SingleSentenceLoopAdvance>(action); }
    bool isStop() const { return std::holds_alternative<SingleSentenceLoopStop>(action); }
};

size_t qHash(const SingleSentenceLoopTransition &record, size_t seed = 0) noexcept;

// `sentenceCount` is the number of loaded sentences. An unlimited loop repeats forever; a counted
// one repeats up to its target, then advances to the next sentence, or stops on the last one.
SingleSentenceLoopTransition decideSingleSentenceLoopEnd(const SingleSentenceLoopState &state,
                                                         int sentenceCount);

QString toString(const SingleSentenceLoopState &state);
QString toString(const SingleSentenceLoopAction &action);
QString toString(const SingleSentenceLoopTransition &transition);

} // namespace velmo
