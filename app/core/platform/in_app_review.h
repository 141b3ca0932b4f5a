#pragma once

// The platform's in-app store review facility: whether it can show its review form here, and a
// request to show it. The Windows host registers none, so the application's one answers
// "unavailable" and is never asked to show anything.

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace velmo {

class InAppReview
{
public:
    virtual ~InAppReview() = default;
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Completes when the platform returns from the request.
    virtual QCoro::Task<void> requestReview() = 0;
};

// The desktop platforms: no review facility.
class UnavailableInAppReview final : public InAppReview
{
public:
    QCoro::Task<bool> isAvailable() override { co_return false; }
    QCoro::Task<void> requestReview() override
    {
        throw std::runtime_error("In-app review is unsupported on this platform");
        co_return;
    }
};

} // namespace velmo
