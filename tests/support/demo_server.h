#pragma once

// A loopback server that answers what the application asks at start: "/health", the channel
// flags, the expression catalog and the learnable languages under "/config". Any other request
// gets an empty envelope, so a screen shown in a test finds a server that says little but never
// fails. Tests that look at a request script its route on server() as usual.

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QUrl>

namespace velmo::testing {

class DemoServer
{
public:
    DemoServer();

    // Gives `server` the demo's answers (routes scripted on it later take precedence).
    static void install(LoopbackHttpServer &server);
    static void setChannelFlags(LoopbackHttpServer &server, json::Object flags);

    LoopbackHttpServer &server() { return m_server; }
    QUrl baseUrl() const { return m_server.baseUrl(); }
    qsizetype requestsTo(QByteArrayView path) const { return m_server.requestsTo(path).size(); }

    // The channel flags the server hands out (the analytics switches among them).
    void setChannelFlags(json::Object flags) { setChannelFlags(m_server, std::move(flags)); }

private:
    LoopbackHttpServer m_server;
};

} // namespace velmo::testing
