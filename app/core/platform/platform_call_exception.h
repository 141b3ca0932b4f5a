#pragma once

// The failure of a call to a platform facility (the web-authentication window, for one): a code
// that callers match ("CANCELED" for a window the user closed) and an optional message.

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace velmo {

class PlatformCallException : public std::exception
{
public:
    explicit PlatformCallException(QString code, std::optional<QString> message = std::nullopt)
        : m_code(std::move(code))
        , m_message(std::move(message))
        , m_what(toString().toUtf8())
    {}

    const QString &code() const { return m_code; }
    const std::optional<QString> &message() const { return m_message; }
    // "PlatformCallException(<code>, <message or null>)".
    QString toString() const
    {
        return QStringLiteral("PlatformCallException(") + m_code + QStringLiteral(", ") +
               m_message.value_or(QStringLiteral("null")) + QLatin1Char(')');
    }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    std::optional<QString> m_message;
    QByteArray m_what;
};

} // namespace velmo
