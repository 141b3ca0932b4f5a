#pragma once

// A stretch of media made of hidden content blocks, merged: [begin, end) in milliseconds, named
// by the id of its first block.

#include <QString>
#include <QtGlobal>

namespace velmo {

struct HiddenContentRange
{
    qint64 id = 0;
    double begin = 0;
    double end = 0;

    bool operator==(const HiddenContentRange &) const = default;
    QString toString() const;
};

size_t qHash(const HiddenContentRange &range, size_t seed = 0) noexcept;

} // namespace velmo
