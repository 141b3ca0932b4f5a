#include "core/player/media_player_error_handler.h"

#include "core/player/adapter/media_kit_diagnostics.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

#include <typeinfo>

namespace velmo {

namespace {

const QString kFailedToOpen = QStringLiteral("MEDIA_PLAYER_ERROR:[FAILED_TO_OPEN]");

bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (text.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

bool isYouTubeError153(const QString &error)
{
    return containsAny(error,
                       {"YOUTUBE_PLAYER_ERROR_CODE:[153]", "YOUTUBE_PLAYER_ERROR_CODE: [153]"});
}

QString exceptionText(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString exceptionTypeName(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(typeid(failure).name());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace

bool MediaPlayerErrorHandler::isYouTubeError150(const QString &error)
{
    return containsAny(error,
                       {"YOUTUBE_PLAYER_ERROR_CODE:[150]", "YOUTUBE_PLAYER_ERROR_CODE: [150]"});
}

bool MediaPlayerErrorHandler::isFatal(const QString &error)
{
    return error == kFailedToOpen || error.contains(QLatin1String("Failed to open")) ||
           isYouTubeError150(error) || isYouTubeError153(error) ||
           error == QLatin1String("YOUTUBE_CONNECTION_REFUSED") ||
           error == QLatin1String("YOUTUBE_DIRECT_STREAM_ERROR");
}

bool MediaPlayerErrorHandler::isLikelyTransient(const QString &error)
{
    static const QRegularExpression httpStatus(QStringLiteral("HTTP\\s*[45]\\d\\d"),
                                               QRegularExpression::CaseInsensitiveOption);
    return containsAny(error, {"ffurl_read", "tcp:", "I/O error", "Connection reset",
                               "Connection refused", "timed out", "Timeout"}) ||
           httpStatus.match(error).hasMatch();
}

bool MediaPlayerErrorHandler::isUnsupportedSourceFormat(const QString &error)
{
    return !isLikelyTransient(error) && containsAny(error, {"No video or audio streams selected",
                                                            "Failed to recognize file format"});
}

bool MediaPlayerErrorHandler::shouldSwitchPlaybackSource(const QString &error)
{
    return !isLikelyTransient(error) && (isFatal(error) || isUnsupportedSourceFormat(error));
}

bool MediaPlayerErrorHandler::isTrackDecoderInitFailure(const QString &error)
{
    return containsAny(error, {"Failed to initialize a decoder for codec", "Could not open codec"});
}

bool MediaPlayerErrorHandler::isYouTubeCommandError(const QString &error)
{
    return error.startsWith(QLatin1String("YOUTUBE_PLAYER_COMMAND_ERROR:"));
}

bool MediaPlayerErrorHandler::isYouTubeInitializationError(const QString &error)
{
    return error.startsWith(QLatin1String("YOUTUBE_PLAYER_INITIALIZATION_ERROR:"));
}

bool MediaPlayerErrorHandler::isYouTubeInitializationTimeout(const QString &error)
{
    return error.startsWith(QLatin1String("YOUTUBE_PLAYER_INITIALIZATION_TIMEOUT:"));
}

bool MediaPlayerErrorHandler::shouldShowDesktopYouTubeNetworkMessage(const QString &error,
                                                                     bool youTubePlayback)
{
    if (error == QLatin1String("YOUTUBE_CONNECTION_REFUSED"))
        return true;
    if (!youTubePlayback)
        return false;
    return error == kFailedToOpen ||
           containsAny(error, {"Failed to open", "Connection refused", "Operation timed out",
                               "connection timed out", "TimeoutException", "Timeout", "timed out"});
}

bool MediaPlayerErrorHandler::shouldReportToSentry(const QString &error)
{
    return !(error == kFailedToOpen || error.contains(QLatin1String("Failed to open")) ||
             isLikelyTransient(error) ||
             error.contains(QLatin1String("Could not open/initialize audio device")) ||
             error == QLatin1String("YOUTUBE_DIRECT_STREAM_ERROR"));
}

bool MediaPlayerErrorHandler::shouldReportShortAudioFailure(std::exception_ptr error)
{
    return shouldReportToSentry(exceptionText(error));
}

bool MediaPlayerErrorHandler::shouldReportShortAudioFailure(const QString &error)
{
    return shouldReportToSentry(error);
}

QString MediaPlayerErrorHandler::getFriendlyMessage(const QString &error,
                                                    const AppLocalizations &messages,
                                                    bool youTubePlayback)
{
    if (isYouTubeError150(error))
        return messages.youtubeError150();
    if (isYouTubeInitializationTimeout(error)) {
        return shouldShowDesktopYouTubeNetworkMessage(error, youTubePlayback)
                   ? messages.youtubeDesktopProxyRequired()
                   : messages.youtubeConnectionRefused();
    }
    if (isYouTubeInitializationError(error) || isYouTubeCommandError(error))
        return messages.youtubePlayerError();
    if (shouldShowDesktopYouTubeNetworkMessage(error, youTubePlayback))
        return messages.youtubeDesktopProxyRequired();
    if (isYouTubeError153(error) || error == QLatin1String("YOUTUBE_DIRECT_STREAM_ERROR"))
        return messages.youtubePlayerError();
    if (error == kFailedToOpen || error.contains(QLatin1String("Failed to open")))
        return messages.mediaFailedToOpen();
    if (error.startsWith(QLatin1String("MEDIA_PLAYER_ERROR:")) ||
        containsAny(error, {"ffurl_read", "tcp:", "0x"}))
        return messages.mediaPlayerError();
    return error;
}

void MediaPlayerErrorHandler::reportToSentry(CrashReporter &reporter, const QString &rawError,
                                             const std::optional<QString> &mediaUrl,
                                             const std::optional<json::Object> &nativePlayer,
                                             const std::optional<QString> &transcriptId,
                                             const std::optional<QString> &videoId)
{
    if (!shouldReportToSentry(rawError))
        return;
    const QString redactedError = redactMediaUrlsInText(rawError);
    json::Object context;
    context["raw_error"] = json::fromQString(redactedError);
    if (nativePlayer)
        context["native_player"] = *nativePlayer;
    if (mediaUrl)
        context["media_url"] = json::fromQString(redactMediaUrlForDiagnostics(*mediaUrl));
    if (transcriptId)
        context["transcript_id"] = json::fromQString(*transcriptId);
    if (videoId)
        context["video_id"] = json::fromQString(*videoId);
    CrashScope scope;
    scope.tags.insert(QStringLiteral("error.raw"), redactedError);
    scope.contexts["media_player"] = std::move(context);
    reporter.reportMessage(QStringLiteral("Media player error"), CrashLevel::warning,
                           std::move(scope));
}

void MediaPlayerErrorHandler::reportShortAudioFailure(CrashReporter &reporter, const QString &error,
                                                      const QString &source)
{
    if (!shouldReportShortAudioFailure(error))
        return;
    CrashScope scope;
    scope.tags.insert(QStringLiteral("short_audio.source"), source);
    scope.tags.insert(QStringLiteral("short_audio.error_type"), QStringLiteral("String"));
    reporter.reportMessage(QStringLiteral("Short audio playback failed"), CrashLevel::warning,
                           std::move(scope));
}

void MediaPlayerErrorHandler::reportShortAudioFailure(CrashReporter &reporter,
                                                      std::exception_ptr error,
                                                      const QString &source)
{
    if (!shouldReportShortAudioFailure(error))
        return;
    CrashScope scope;
    scope.tags.insert(QStringLiteral("short_audio.source"), source);
    scope.tags.insert(QStringLiteral("short_audio.error_type"), exceptionTypeName(error));
    reporter.reportException(error, std::move(scope));
}

} // namespace velmo
