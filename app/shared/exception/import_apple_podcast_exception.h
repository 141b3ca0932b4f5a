#pragma once

// A podcast subscription (by an Apple Podcasts or Spotify link, or by a feed address) that
// failed: an UPPER_SNAKE code the import screens turn into a message ("INVALID_URL",
// "RSS_FEED_NOT_FOUND", "NETWORK_ERROR", "HTTP_ERROR", "IMPORT_FAILED", "UNKNOWN_ERROR",
// "SERVER_EMPTY_RESULT"), and the server's own error code when the server refused it.

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace velmo {

class ImportApplePodcastException : public std::exception
{
public:
    explicit ImportApplePodcastException(QString code,
                                         std::optional<QString> serverCode = std::nullopt)
        : m_code(std::move(code))
        , m_serverCode(std::move(serverCode))
        , m_what(toString().toUtf8())
    {}

    const QString &code() const { return m_code; }
    const std::optional<QString> &serverCode() const { return m_serverCode; }
    // "ImportApplePodcastException: " followed by the code.
    QString toString() const { return QStringLiteral("ImportApplePodcastException: ") + m_code; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    std::optional<QString> m_serverCode;
    QByteArray m_what;
};

} // namespace velmo
