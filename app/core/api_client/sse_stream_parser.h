#pragma once

// Turns the decoded text of a server-sent event stream into messages. Lines end in a line feed;
// only lines that begin "data: " carry a message, and each stands alone. The payload "[DONE]"
// is SseDone; any other payload must be a JSON object, else the line is logged and skipped.
// An incomplete last line waits in the buffer for the next chunk; only the new chunk is searched
// for line ends, so the work stays linear in the stream's length.

#include "core/api_client/sse_message.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmo {

class SseStreamParser
{
public:
    QList<SseMessage> processChunk(QStringView chunk);
    static std::optional<SseMessage> parseLine(QStringView line);
    // Drops an unterminated last line.
    void reset() { m_buffer.clear(); }

private:
    QString m_buffer;
};

} // namespace velmo
