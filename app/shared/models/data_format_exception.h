#pragma once

// Received or stored data has the wrong form: a required member is missing, a value is not one
// the reader accepts, a range does not fit the media. Carries one message text.

#include <QString>

#include <stdexcept>

namespace velmo {

class DataFormatException : public std::runtime_error
{
public:
    explicit DataFormatException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace velmo
