#pragma once

// The analytics event of a failed client fallback loop: every profile's outcome, the proxy in
// use and the last error, cleaned.

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace velmo {

// "RequestLimitExceededException" for the request-limit family, "none" without an error, else
// the name of the error's type.
QString youtubeFailureType(const std::exception_ptr &error);
// For errors that are not the YouTube client's: "timeout", "socket:" + code or "socket:na",
// "http", or "other:" + the type's name.
QString youtubeClassifyGenericError(const std::exception_ptr &error);

struct YoutubeExtractFailure
{
    // The outcome entries in the order they arose.
    QStringList outcomes;
    std::exception_ptr lastError;
    // "playback_muxed_stream", "audio_manifest" or "offline_manifest".
    QString operation;
    QString videoId;
    bool proxyEnabled = false;
    // "lab", "system" or "none".
    QString proxySource;
};

// The event's properties in their order; `sanitize` cleans the error text of personal data.
json::Object
youtubeExtractFailureProperties(const YoutubeExtractFailure &failure,
                                const std::function<QString(const QString &)> &sanitize);

} // namespace velmo
