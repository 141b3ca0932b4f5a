#pragma once

// How often one sentence of a transcript was played. Only read from the server; it has no
// equality of content and is never written.

#include "core/json/json_reader.h"

#include <QString>

namespace velmo {

struct SentencePlayCount
{
    qint64 sentenceId = 0;
    qint64 playCount = 0;

    // `sentenceId` is required; an absent or null `playCount` is 0.
    static SentencePlayCount fromJson(const json::Value &value);
    QString toString() const;
};

} // namespace velmo
