#pragma once

// Turns the decoded text of a server-sent event stream into messages. Lines end in a line feed;
// only lines that begin "data: " carry a message, and each stands alone. The payload "[DONE]"
// is SseDone; any other payload must be a JSON object, else the line is logged and skipped.
// An incomplete last line waits in the buffer for the next chunk (SseLineBuffer).

#include "core/api_client/sse_message.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace velmo {

// The longest event-stream line taken, in characters (16 MB of text and more): a longer one ends
// the stream with SseLineTooLongError instead of growing the buffer without bound.
inline constexpr qsizetype kSseMaxLineLength = 16 * 1024 * 1024;

class SseLineTooLongError : public std::runtime_error
{
public:
    SseLineTooLongError()
        : std::runtime_error("An event-stream line is longer than 16 MB")
    {}
};

// Splits decoded event-stream text into lines at line feeds. The incomplete last line waits for
// the next text; only the new text is searched for line ends, so the work stays linear in the
// stream's length.
class SseLineBuffer
{
public:
    // Hands every line the text completes to takeLine, in order. Returns false once a line grew
    // past kSseMaxLineLength; the buffer then takes nothing more.
    template<typename TakeLine>
    bool feed(QStringView text, TakeLine &&takeLine)
    {
        if (m_overflowed)
            return false;
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        if (lineEnd < 0)
            return keep(text);
        // The first line completes what the buffer holds.
        if (m_pending.size() + lineEnd > kSseMaxLineLength)
            return overflow();
        m_pending += text.first(lineEnd);
        takeLine(QStringView(m_pending));
        m_pending.clear();
        qsizetype start = lineEnd + 1;
        while ((lineEnd = text.indexOf(QLatin1Char('\n'), start)) >= 0) {
            if (lineEnd - start > kSseMaxLineLength)
                return overflow();
            takeLine(text.sliced(start, lineEnd - start));
            start = lineEnd + 1;
        }
        return keep(text.sliced(start));
    }
    // Drops an unterminated last line.
    void clear() { m_pending.clear(); }

private:
    bool keep(QStringView rest)
    {
        if (m_pending.size() + rest.size() > kSseMaxLineLength)
            return overflow();
        m_pending += rest;
        return true;
    }
    bool overflow()
    {
        m_pending.clear();
        m_overflowed = true;
        return false;
    }

    QString m_pending;
    bool m_overflowed = false;
};

class SseStreamParser
{
public:
    QList<SseMessage> processChunk(QStringView chunk);
    static std::optional<SseMessage> parseLine(QStringView line);
    // Drops an unterminated last line.
    void reset() { m_lines.clear(); }
    // A line grew past kSseMaxLineLength: the messages before it were returned, nothing after.
    bool lineTooLong() const { return m_lineTooLong; }

private:
    SseLineBuffer m_lines;
    bool m_lineTooLong = false;
};

} // namespace velmo
