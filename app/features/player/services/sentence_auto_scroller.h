#pragma once

// When and how the sentence list follows playback. The list is reached through
// SentenceScrollList, which the sentence list view implements; a wide (non-mobile) list keeps the
// current sentence higher and does not move while it already sits in the upper half.

#include <QList>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace velmo {

// Raised by the list when it cannot scroll in its present state; a message containing
// "No element" means it has no laid-out items (it lost its layout while scrolling).
class SentenceListStateError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// One laid-out item: its index and the fraction of the visible height at which its leading edge
// sits (below 0 or above 1 when it is partly outside).
struct SentenceListItemPosition
{
    int index = 0;
    double leadingEdge = 0;

    bool operator==(const SentenceListItemPosition &) const = default;
};

size_t qHash(const SentenceListItemPosition &position, size_t seed = 0) noexcept;

// The positioned sentence list. Alignment is the fraction of the visible height, from its top, at
// which the item's leading edge is placed. jumpTo and animateTo may throw SentenceListStateError.
class SentenceScrollList
{
public:
    virtual ~SentenceScrollList() = default;
    virtual bool isAttached() const = 0;
    virtual void jumpTo(int index, double alignment) = 0;
    // Finishes when the animation has ended.
    virtual QCoro::Task<void> animateTo(int index, double alignment,
                                        std::chrono::milliseconds duration) = 0;
    virtual QList<SentenceListItemPosition> itemPositions() const = 0;
};

// The leading edge of a laid-out item, or none when it is not laid out.
std::optional<double> sentenceLeadingEdge(const SentenceScrollList *list, int index);

enum class SentenceAutoScrollMode { jump, animate };

struct SentenceAutoScrollPlan
{
    int targetIndex = 0;
    double alignment = 0;
    SentenceAutoScrollMode mode = SentenceAutoScrollMode::jump;
    std::chrono::milliseconds duration{0};

    bool operator==(const SentenceAutoScrollPlan &) const = default;
};

size_t qHash(const SentenceAutoScrollPlan &plan, size_t seed = 0) noexcept;

class SentenceAutoScroller
{
public:
    static constexpr double kAlignment = 0.15;
    static constexpr double kWideAlignment = 0.08;
    // A wide list leaves a target alone whose leading edge lies in [0, this).
    static constexpr double kWideVisibleEdgeLimit = 0.5;
    // Targets closer than this to the last scrolled index are animated to.
    static constexpr int kAnimateWithin = 6;
    static constexpr std::chrono::milliseconds kDefaultDuration{450};
    static constexpr std::chrono::milliseconds kMinDuration{350};
    static constexpr std::chrono::milliseconds kMaxDuration{800};

    // 0 for the first two sentences, else 0.15 (0.08 for a wide list).
    static double alignmentFor(int index, bool wide);
    static std::chrono::milliseconds animationDurationFor(std::optional<double> leadingEdge,
                                                          double alignment);

    std::optional<SentenceAutoScrollPlan> resolvePlan(bool autoScroll, int index,
                                                      std::optional<double> leadingEdge,
                                                      bool attached, int lastScrolledIndex,
                                                      int itemCount, bool wide = false) const;

    // Scrolls to the plan's target and gives the index scrolled to; nothing without a plan, when
    // isClosed() holds before the scroll (or after an animation), or when the list has no
    // laid-out items.
    QCoro::Task<std::optional<int>>
    scrollToCurrentSentence(bool autoScroll, SentenceScrollList *list, int index,
                            std::optional<double> leadingEdge, std::function<bool()> isClosed,
                            int lastScrolledIndex, int itemCount, bool wide = false) const;

    // An explicit jump (a tapped sentence, a loop restart, a skip over hidden content).
    void jumpToSentence(SentenceScrollList *list, int index, bool wide = false) const;
};

} // namespace velmo
