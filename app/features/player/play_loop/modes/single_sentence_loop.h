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

struct SingleSentenceLoopRepeat
{
    bool operator==(const SingleSentenceLoopRepeat &) const = default;
};
struct SingleSentenceLoopAdvance
{
    bool operator==(const SingleSentenceLoopAdvance &) const = default;
};
struct SingleSentenceLoopStop
{
    bool operator==(const SingleSentenceLoopStop &) const = default;
};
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

// `sentenceCount` is the number of loaded sentences. An unlimited loop repeats forever; a counted
// one repeats up to its target, then advances to the next sentence, or stops on the last one.
SingleSentenceLoopTransition decideSingleSentenceLoopEnd(const SingleSentenceLoopState &state,
                                                         int sentenceCount);

QString toString(const SingleSentenceLoopState &state);
QString toString(const SingleSentenceLoopAction &action);
QString toString(const SingleSentenceLoopTransition &transition);

} // namespace velmo
