#pragma once

// The exceptions that repository operations and the streaming calls throw. Each carries one
// message; its text form puts a fixed prefix in front ("Exception: ", "Bad state: ",
// "ApiException: "), which screens strip before they show or match the message.

#include <QByteArray>
#include <QString>

#include <exception>

namespace velmo {

class MessageException : public std::exception
{
public:
    const QString &message() const { return m_message; }
    // The prefix followed by the message.
    QString toString() const { return m_prefix + m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

protected:
    MessageException(QString prefix, QString message)
        : m_prefix(std::move(prefix))
        , m_message(std::move(message))
        , m_what((m_prefix + m_message).toUtf8())
    {}

private:
    QString m_prefix;
    QString m_message;
    QByteArray m_what;
};

// The general failure of a repository operation: a server message, an UPPER_SNAKE code or a
// short fixed text.
class PlainException : public MessageException
{
public:
    explicit PlainException(QString message)
        : MessageException(QStringLiteral("Exception: "), std::move(message))
    {}
};

// A status or a required answer that could not be obtained.
class BadStateException : public MessageException
{
public:
    explicit BadStateException(QString message)
        : MessageException(QStringLiteral("Bad state: "), std::move(message))
    {}
};

// The failure of dataOrThrow and of the event-stream calls. Instances have no equality of
// their own.
class ApiException : public MessageException
{
public:
    explicit ApiException(QString message)
        : MessageException(QStringLiteral("ApiException: "), std::move(message))
    {}
};

// The text form of any exception, as failure messages quote it.
QString exceptionText(const std::exception &error);

} // namespace velmo
