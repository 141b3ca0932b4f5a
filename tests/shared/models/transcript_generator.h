#pragma once

// Large, realistic transcripts in the server's JSON form, for the model tests and benchmarks:
// every key of every nested record in the order the records write them, media, content source
// and episode, a subtitle with annotated words, semantic blocks and speakers, a translation,
// play progress, loop snapshot, masks, statistics and free-form metadata. The same shape and
// seed give the same bytes.

#include "core/json/json.h"

#include <QByteArray>

namespace velmo::testing {

struct TranscriptShape
{
    int wordCount = 30000;
    unsigned seed = 7;
};

json::Object generateTranscriptJson(const TranscriptShape &shape);
QByteArray generateTranscriptText(const TranscriptShape &shape);

} // namespace velmo::testing
