#pragma once

// Failures below HTTP, for code that works on sockets itself (the realtime voice connection,
// loopback listeners): a socket that could not connect, read or write, and a TLS handshake that
// did not complete. Requests through the HTTP layer report the same causes inside
// HttpException instead.

#include <QString>

#include <optional>
#include <stdexcept>

namespace velmo {

class SocketException : public std::runtime_error
{
public:
    explicit SocketException(const QString &message, std::optional<int> osError = std::nullopt)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_osError(osError)
    {}

    const QString &message() const { return m_message; }
    // The operating system's error number, when it gave one.
    std::optional<int> osError() const { return m_osError; }

private:
    QString m_message;
    std::optional<int> m_osError;
};

class TlsHandshakeException : public std::runtime_error
{
public:
    explicit TlsHandshakeException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace velmo
