#pragma once

// A connectivity monitor whose connection kinds the test sets: change() reports them as the
// system would (an equal list is not reported twice); checkConnectivity() answers with the kinds
// set last, or fails while `failing` is set.

#include "core/services/connectivity_monitor.h"

#include <stdexcept>

namespace velmo::testing {

class FakeConnectivityMonitor final : public ConnectivityMonitor
{
public:
    QList<ConnectionKind> kinds{ConnectionKind::wifi};
    bool failing = false;
    int checks = 0;

    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override
    {
        ++checks;
        if (failing)
            throw std::runtime_error("connectivity unavailable");
        co_return kinds;
    }

    void change(QList<ConnectionKind> next)
    {
        kinds = std::move(next);
        reportConnectivity(kinds);
    }
};

} // namespace velmo::testing
