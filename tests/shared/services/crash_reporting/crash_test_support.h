#pragma once

// Builders of crash events for the filter's tables, and the reading of the envelopes that the
// loopback ingest endpoint received.

#include "core/json/json.h"
#include "core/utils/record_text.h"
#include "shared/services/crash_reporting/crash_event.h"

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QList>

#include <exception>
#include <ostream>

namespace velmo {

// Failure messages show records and text maps in their text form.
template<HasToString T>
void PrintTo(const T &record, std::ostream *out)
{
    *out << record.toString().toStdString();
}

inline void PrintTo(const StringMap &map, std::ostream *out)
{
    QString text;
    appendDebug(text, map);
    *out << text.toStdString();
}

} // namespace velmo

namespace velmo::testing {

// An event for a caught exception, as captureException builds it.
inline CrashEvent eventThrowing(std::exception_ptr error)
{
    CrashEvent event;
    event.thrown = crashThrownFrom(error);
    CrashException exception;
    exception.type = event.thrown->typeName;
    exception.value = event.thrown->message;
    event.exceptions.append(exception);
    return event;
}

template<typename E>
CrashEvent eventThrowing(E error)
{
    return eventThrowing(std::make_exception_ptr(std::move(error)));
}

inline CrashEvent messageEvent(const QString &text)
{
    CrashEvent event;
    event.message = CrashMessage{text, std::nullopt, {}};
    return event;
}

inline CrashStackFrame frameAt(const QString &fileName, const QString &function)
{
    CrashStackFrame frame;
    frame.fileName = fileName;
    frame.function = function;
    return frame;
}

// The event with one more frame in the stack trace of its first exception (made when missing).
inline CrashEvent withFrame(CrashEvent event, const QString &fileName, const QString &function)
{
    if (event.exceptions.isEmpty())
        event.exceptions.append(CrashException{QStringLiteral("Error"), QString(), std::nullopt,
                                               std::nullopt, std::nullopt, std::nullopt});
    CrashException &first = event.exceptions.first();
    if (!first.stackTrace)
        first.stackTrace = CrashStackTrace();
    first.stackTrace->frames.append(frameAt(fileName, function));
    return event;
}

struct EnvelopeItem
{
    json::Object header;
    json::Value payload;
};

struct Envelope
{
    json::Object header;
    QList<EnvelopeItem> items;
};

// Header line, then an item header line and a payload line per item.
inline Envelope parseEnvelope(const QByteArray &body)
{
    QList<QByteArray> lines = body.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    Envelope envelope;
    envelope.header = json::parse(lines.value(0)).as_object();
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2)
        envelope.items.append({json::parse(lines.at(i)).as_object(), json::parse(lines.at(i + 1))});
    return envelope;
}

// The payloads of the given item type in every envelope received, in order.
inline QList<json::Value> receivedItems(const LoopbackHttpServer &server, const char *type)
{
    QList<json::Value> payloads;
    for (const RecordedRequest &request : server.requests()) {
        for (const EnvelopeItem &item : parseEnvelope(request.body).items) {
            if (item.header.at("type") == type)
                payloads.append(item.payload);
        }
    }
    return payloads;
}

inline QList<CrashEvent> receivedEvents(const LoopbackHttpServer &server)
{
    QList<CrashEvent> events;
    for (const json::Value &payload : receivedItems(server, "event"))
        events.append(CrashEvent::fromJson(payload));
    return events;
}

} // namespace velmo::testing
