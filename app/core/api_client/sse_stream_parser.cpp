#include "core/api_client/sse_stream_parser.h"

#include "core/api_client/api_client_log.h"
#include "core/logging/log.h"

namespace velmo {

QList<SseMessage> SseStreamParser::processChunk(QStringView chunk)
{
    QList<SseMessage> messages;
    m_lineTooLong = !m_lines.feed(chunk, [&messages](QStringView line) {
        if (auto message = parseLine(line))
            messages.append(std::move(*message));
    });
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
