#pragma once

// The error reply of a native plugin as the application raises it: the plugin's error code
// ("already_active", "SESSION_NOT_FOUND", ...) and its message. The code is what callers match.

#include <QString>

#include <stdexcept>

namespace velmo {

class PlatformException : public std::runtime_error
{
public:
    PlatformException(const QString &code, const QString &message)
        : std::runtime_error(QString(QStringLiteral("PlatformException(") + code +
                                     QStringLiteral(", ") + message + QLatin1Char(')'))
                                 .toStdString())
        , m_code(code)
        , m_message(message)
    {}

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

} // namespace velmo
