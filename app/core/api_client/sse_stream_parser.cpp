#include "core/api_client/sse_stream_parser.h"

#include "core/api_client/api_client_log.h"
#include "core/logging/log.h"

namespace velmo {

QList<SseMessage> SseStreamParser::processChunk(QStringView chunk)
{
    QList<SseMessage> messages;
    qsizetype lineEnd = chunk.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0) {
        m_buffer += chunk;
        return messages;
    }
    // The first line completes what the buffer holds.
    m_buffer += chunk.first(lineEnd);
    if (auto message = parseLine(m_buffer))
        messages.append(std::move(*message));
    m_buffer.clear();
    qsizetype start = lineEnd + 1;
    while ((lineEnd = chunk.indexOf(QLatin1Char('\n'), start)) >= 0) {
        if (auto message = parseLine(chunk.sliced(start, lineEnd - start)))
            messages.append(std::move(*message));
        start = lineEnd + 1;
    }
    m_buffer = chunk.sliced(start).toString();
    return messages;
}

std::optional<SseMessage> SseStreamParser::parseLine(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || !trimmed.startsWith(QLatin1String("data: ")))
        return std::nullopt;
    const QStringView payload = trimmed.sliced(6).trimmed();
    if (payload == QLatin1String("[DONE]")) {
        qCDebug(lcSseStreamParser) << "Stream completed with [DONE]";
        return SseMessage(SseMessage::SseDone{});
    }
    try {
        const json::Value value = json::parse(payload.toUtf8());
        if (!value.is_object())
            throw json::TypeError("The payload is not a JSON object but " +
                                  std::string(json::kindName(value)));
        return SseMessage::fromJson(value.get_object());
    } catch (const std::exception &error) {
        qCWarning(lcSseStreamParser).noquote()
            << QStringLiteral("Failed to parse JSON: ") + payload.toString() +
                   QStringLiteral(", error: ") + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

} // namespace velmo
