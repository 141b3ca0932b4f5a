#pragma once

// The transcripts the user made from one followed content source, as the overview of the user's
// files groups them. Read only; two items are the same only when they are one object.

#include "core/json/json_reader.h"
#include "shared/models/content_source.h"
#include "shared/models/transcript/transcript.h"

#include <QList>

#include <optional>

namespace velmo {

struct ContentSourceGroupItem
{
    // In the server's order.
    QList<Transcript> transcripts;
    std::optional<ContentSource> contentSource;

    // `transcripts` must be an array of transcript objects; `contentSource` absent or null reads
    // as none.
    static ContentSourceGroupItem fromJson(const json::Value &value);
};

} // namespace velmo
