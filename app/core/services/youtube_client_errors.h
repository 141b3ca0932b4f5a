#pragma once

// The failures of our YouTube client: a general extraction failure and its kinds (a video that
// cannot be played, is unavailable or must be bought; the request limit; a fatal answer with its
// HTTP status; a closed client). what() is the message.

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace velmo {

class YoutubeExplodeException : public std::runtime_error
{
public:
    explicit YoutubeExplodeException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class VideoUnplayableException : public YoutubeExplodeException
{
public:
    using YoutubeExplodeException::YoutubeExplodeException;
};

class VideoUnavailableException : public VideoUnplayableException
{
public:
    using VideoUnplayableException::VideoUnplayableException;
};

class VideoRequiresPurchaseException : public VideoUnplayableException
{
public:
    using VideoUnplayableException::VideoUnplayableException;
};

class RequestLimitExceededException : public YoutubeExplodeException
{
public:
    using YoutubeExplodeException::YoutubeExplodeException;
};

// An answer the client cannot go on from. The message carries the lines
// "Request: GET <address>" and "Response: (<status>)".
class FatalFailureException : public YoutubeExplodeException
{
public:
    FatalFailureException(const QString &message, int statusCode)
        : YoutubeExplodeException(message)
        , m_statusCode(statusCode)
    {}
    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode;
};

class YoutubeClientClosedException : public YoutubeExplodeException
{
public:
    YoutubeClientClosedException()
        : YoutubeExplodeException(QStringLiteral("The YouTube client is closed."))
    {}
};

// A 429 answer or a redirect to the human-verification page.
class YoutubeRequestLimitException : public RequestLimitExceededException
{
public:
    YoutubeRequestLimitException(int statusCode, std::optional<QString> requestKind,
                                 bool verification)
        : RequestLimitExceededException(QStringLiteral("YouTube request rejected: HTTP ") +
                                        QString::number(statusCode))
        , m_statusCode(statusCode)
        , m_requestKind(std::move(requestKind))
        , m_verification(verification)
    {}
    int statusCode() const { return m_statusCode; }
    const std::optional<QString> &requestKind() const { return m_requestKind; }
    bool isVerification() const { return m_verification; }

private:
    int m_statusCode;
    std::optional<QString> m_requestKind;
    bool m_verification;
};

// The text of a failure: a YouTube failure's message, another exception's what(), else empty.
inline QString youtubeErrorMessage(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const YoutubeExplodeException &youtube) {
        return youtube.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return {};
}

} // namespace velmo
