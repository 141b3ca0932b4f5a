#pragma once

// The one reader of media error texts. Every adapter reports a playback failure as one text on
// its error stream ("MEDIA_PLAYER_ERROR:[...]", "YOUTUBE_PLAYER_ERROR_CODE:[150]", ...); these
// functions decide what such a text means, what the user reads, and whether it is worth a crash
// report. The tests work on substrings and are case-sensitive unless said otherwise, so raw
// engine texts are read as well.

#include "core/json/json.h"
#include "shared/services/crash_reporting/crash_reporter.h"

#include <QString>

#include <exception>
#include <optional>

namespace velmo {

class AppLocalizations;

class MediaPlayerErrorHandler
{
public:
    MediaPlayerErrorHandler() = delete;

    static bool isYouTubeError150(const QString &error);
    static bool isFatal(const QString &error);
    // A passing network fault: read errors, timeouts, refused or reset connections, HTTP 4xx and
    // 5xx statuses (any case, blanks allowed between "HTTP" and the status).
    static bool isLikelyTransient(const QString &error);
    static bool isUnsupportedSourceFormat(const QString &error);
    // A transient reading wins over a fatal one.
    static bool shouldSwitchPlaybackSource(const QString &error);
    static bool isTrackDecoderInitFailure(const QString &error);
    static bool isYouTubeCommandError(const QString &error);
    static bool isYouTubeInitializationError(const QString &error);
    static bool isYouTubeInitializationTimeout(const QString &error);
    static bool shouldShowDesktopYouTubeNetworkMessage(const QString &error, bool youTubePlayback);
    static bool shouldReportToSentry(const QString &error);
    // shouldReportToSentry of the error's text form.
    static bool shouldReportShortAudioFailure(std::exception_ptr error);
    static bool shouldReportShortAudioFailure(const QString &error);

    // The text to show: a catalog message, or the error text itself when no rule matches.
    // `youTubePlayback`: the failing player plays YouTube (its web player, its stream, the
    // generic video player, or a YouTube video through the media engine).
    static QString getFriendlyMessage(const QString &error, const AppLocalizations &messages,
                                      bool youTubePlayback = false);

    // One "Media player error" message (warning) when shouldReportToSentry accepts it, with the
    // tag "error.raw" and the context "media_player" (raw_error, native_player, media_url,
    // transcript_id, video_id; the last four when given). Addresses in the raw error and the
    // media address are reported with their secrets redacted.
    static void reportToSentry(CrashReporter &reporter, const QString &rawError,
                               const std::optional<QString> &mediaUrl = std::nullopt,
                               const std::optional<json::Object> &nativePlayer = std::nullopt,
                               const std::optional<QString> &transcriptId = std::nullopt,
                               const std::optional<QString> &videoId = std::nullopt);

    // A failed short clip (pronunciation, sentence clip, voice sample) from `source`.
    static void reportShortAudioFailure(CrashReporter &reporter, const QString &error,
                                        const QString &source);
    static void reportShortAudioFailure(CrashReporter &reporter, std::exception_ptr error,
                                        const QString &source);
};

} // namespace velmo
