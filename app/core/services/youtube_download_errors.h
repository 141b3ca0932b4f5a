#pragma once

// The failures of a YouTube download: one that the download queue may run again (when `retry` is
// set), and the cancellation the caller asked for.

#include <QString>

#include <stdexcept>

namespace velmo {

class YoutubeOfflineVideoDownloadException : public std::runtime_error
{
public:
    YoutubeOfflineVideoDownloadException(bool retry, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_retry(retry)
        , m_message(message)
    {}
    bool retry() const { return m_retry; }
    const QString &message() const { return m_message; }

private:
    bool m_retry;
    QString m_message;
};

// Raised when the caller's cancellation test answers true.
class YoutubeOfflineVideoDownloadCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "YoutubeOfflineVideoDownloadCancelled"; }
};

} // namespace velmo
