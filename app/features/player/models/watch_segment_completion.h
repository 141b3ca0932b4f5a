#pragma once

// One pass of a watched practice segment played to its end, as the learning holder reports it
// to the speaking-practice screens.

#include "shared/models/transcript/practice.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace velmo {

struct WatchSegmentCompletion
{
    // Whether the practice may go on to its next step (no loop is running).
    bool advanceStep = false;
    // The watch observation this pass belongs to.
    int generation = 0;
    qint64 segmentId = 0;
    std::optional<PracticeProgressStep> step;

    bool operator==(const WatchSegmentCompletion &) const = default;
};

size_t qHash(const WatchSegmentCompletion &record, size_t seed = 0) noexcept;

} // namespace velmo

Q_DECLARE_METATYPE(velmo::WatchSegmentCompletion)
