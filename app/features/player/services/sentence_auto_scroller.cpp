#include "features/player/services/sentence_auto_scroller.h"

#include "core/utils/record_hash.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

bool isNoElementError(const SentenceListStateError &error)
{
    return QString::fromUtf8(error.what()).contains(QLatin1StringView("No element"));
}

} // namespace

VELMO_RECORD_HASH(SentenceListItemPosition)

size_t qHash(const SentenceAutoScrollPlan &plan, size_t seed) noexcept
{
    return hashValues(seed, plan.targetIndex, plan.alignment, plan.mode, plan.duration);
}

std::optional<double> sentenceLeadingEdge(const SentenceScrollList *list, int index)
{
    if (list == nullptr)
        return std::nullopt;
    for (const SentenceListItemPosition &item : list->itemPositions()) {
        if (item.index == index)
            return item.leadingEdge;
    }
    return std::nullopt;
}

double SentenceAutoScroller::alignmentFor(int index, bool wide)
{
    if (index == 0 || index == 1)
        return 0;
    return wide ? kWideAlignment : kAlignment;
}

std::chrono::milliseconds
SentenceAutoScroller::animationDurationFor(std::optional<double> leadingEdge, double alignment)
{
    if (!leadingEdge || !std::isfinite(*leadingEdge))
        return kDefaultDuration;
    const double distance = std::abs(*leadingEdge - alignment);
    const double ms = std::clamp(double(kMinDuration.count()) + 800.0 * distance,
                                 double(kMinDuration.count()), double(kMaxDuration.count()));
    return std::chrono::milliseconds(std::llround(ms));
}

std::optional<SentenceAutoScrollPlan>
SentenceAutoScroller::resolvePlan(bool autoScroll, int index, std::optional<double> leadingEdge,
                                  bool attached, int lastScrolledIndex, int itemCount,
                                  bool wide) const
{
    if (!autoScroll || index == -1 || itemCount <= 0 || !attached)
        return std::nullopt;
    const int target = std::clamp(index, 0, itemCount - 1);
    if (target == lastScrolledIndex)
        return std::nullopt;
    const double alignment = alignmentFor(target, wide);
    const std::chrono::milliseconds duration = animationDurationFor(leadingEdge, alignment);
    if (wide && lastScrolledIndex >= 0 && leadingEdge) {
        if (*leadingEdge >= 0 && *leadingEdge < kWideVisibleEdgeLimit)
            return std::nullopt;
        return SentenceAutoScrollPlan{target, alignment, SentenceAutoScrollMode::animate, duration};
    }
    const bool near = std::abs(qint64(target) - qint64(lastScrolledIndex)) < kAnimateWithin;
    return SentenceAutoScrollPlan{
        target, alignment, near ? SentenceAutoScrollMode::animate : SentenceAutoScrollMode::jump,
        duration};
}

QCoro::Task<std::optional<int>> SentenceAutoScroller::scrollToCurrentSentence(
    bool autoScroll, SentenceScrollList *list, int index, std::optional<double> leadingEdge,
    std::function<bool()> isClosed, int lastScrolledIndex, int itemCount, bool wide) const
{
    const bool attached = list != nullptr && list->isAttached();
    const std::optional<SentenceAutoScrollPlan> plan =
        resolvePlan(autoScroll, index, leadingEdge, attached, lastScrolledIndex, itemCount, wide);
    if (!plan || list == nullptr)
        co_return std::nullopt;
    if (isClosed && isClosed())
        co_return std::nullopt;
    try {
        if (plan->mode == SentenceAutoScrollMode::animate) {
            co_await list->animateTo(plan->targetIndex, plan->alignment, plan->duration);
            if (isClosed && isClosed())
                co_return std::nullopt;
            co_return plan->targetIndex;
        }
        list->jumpTo(plan->targetIndex, plan->alignment);
        co_return plan->targetIndex;
    } catch (const SentenceListStateError &error) {
        if (!isNoElementError(error))
            throw;
    }
    co_return std::nullopt;
}

void SentenceAutoScroller::jumpToSentence(SentenceScrollList *list, int index, bool wide) const
{
    if (list == nullptr || !list->isAttached())
        return;
    try {
        list->jumpTo(index, alignmentFor(index, wide));
    } catch (const SentenceListStateError &error) {
        if (!isNoElementError(error))
            throw;
    }
}

} // namespace velmo
