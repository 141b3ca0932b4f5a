#include "core/player/media_player_error_handler.h"
#include "l10n/app_localizations_lookup.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmo {
namespace {

using Handler = MediaPlayerErrorHandler;

// One row per error text: every predicate, the message shown for ordinary and YouTube playback
// (a catalog key, or the text itself for "="), and whether it is reported.
struct Row
{
    const char *text;
    bool fatal;
    bool transient;
    bool unsupported;
    bool switchSource;
    bool report;
    const char *message;
    const char *youTubeMessage;
};

QString messageFor(const char *key, const QString &text, const AppLocalizations &l10n)
{
    const QString name = QString::fromLatin1(key);
    if (name == QLatin1String("="))
        return text;
    if (name == QLatin1String("youtubeError150"))
        return l10n.youtubeError150();
    if (name == QLatin1String("youtubeDesktopProxyRequired"))
        return l10n.youtubeDesktopProxyRequired();
    if (name == QLatin1String("youtubeConnectionRefused"))
        return l10n.youtubeConnectionRefused();
    if (name == QLatin1String("youtubePlayerError"))
        return l10n.youtubePlayerError();
    if (name == QLatin1String("mediaFailedToOpen"))
        return l10n.mediaFailedToOpen();
    if (name == QLatin1String("mediaPlayerError"))
        return l10n.mediaPlayerError();
    ADD_FAILURE() << "unknown key " << key;
    return {};
}

TEST(MediaPlayerErrorHandler, ClassifiesEveryFormOfErrorText)
{
    // clang-format off
    const Row rows[] = {
        // text                                                   fatal  trans  unsup  switch report message                        YouTube playback
        {"MEDIA_PLAYER_ERROR:[FAILED_TO_OPEN]",                     true,  false, false, true,  false, "mediaFailedToOpen",           "youtubeDesktopProxyRequired"},
        {"Failed to open http://a/b.mp4.",                          true,  false, false, true,  false, "mediaFailedToOpen",           "youtubeDesktopProxyRequired"},
        {"Failed to open tcp://a:1",                                true,  true,  false, false, false, "mediaFailedToOpen",           "youtubeDesktopProxyRequired"},
        {"YOUTUBE_PLAYER_ERROR_CODE:[150]",                         true,  false, false, true,  true,  "youtubeError150",             "youtubeError150"},
        {"YOUTUBE_PLAYER_ERROR_CODE: [150]",                        true,  false, false, true,  true,  "youtubeError150",             "youtubeError150"},
        {"YOUTUBE_PLAYER_ERROR_CODE:[153]",                         true,  false, false, true,  true,  "youtubePlayerError",          "youtubePlayerError"},
        {"YOUTUBE_PLAYER_ERROR_CODE:[2]",                           false, false, false, false, true,  "=",                           "="},
        {"YOUTUBE_CONNECTION_REFUSED",                              true,  false, false, true,  true,  "youtubeDesktopProxyRequired", "youtubeDesktopProxyRequired"},
        {"YOUTUBE_DIRECT_STREAM_ERROR",                             true,  false, false, true,  false, "youtubePlayerError",          "youtubePlayerError"},
        {"YOUTUBE_PLAYER_INITIALIZATION_TIMEOUT: bridge",           false, false, false, false, true,  "youtubeConnectionRefused",    "youtubeConnectionRefused"},
        {"YOUTUBE_PLAYER_INITIALIZATION_TIMEOUT: timed out",        false, true,  false, false, false, "youtubeConnectionRefused",    "youtubeDesktopProxyRequired"},
        {"YOUTUBE_PLAYER_INITIALIZATION_ERROR: boom",               false, false, false, false, true,  "youtubePlayerError",          "youtubePlayerError"},
        {"YOUTUBE_PLAYER_COMMAND_ERROR: cancelled",                 false, false, false, false, true,  "youtubePlayerError",          "youtubePlayerError"},
        {"MEDIA_PLAYER_ERROR:[Failed to recognize file format.]",   false, false, true,  true,  true,  "mediaPlayerError",            "mediaPlayerError"},
        {"Failed to recognize file format, I/O error",              false, true,  false, false, false, "=",                           "="},
        {"No video or audio streams selected.",                     false, false, true,  true,  true,  "=",                           "="},
        {"MEDIA_PLAYER_ERROR:[http 503 Service Unavailable]",       false, true,  false, false, false, "mediaPlayerError",            "mediaPlayerError"},
        {"HTTP  404 Not Found",                                     false, true,  false, false, false, "=",                           "="},
        {"HTTP 302 Found",                                          false, false, false, false, true,  "=",                           "="},
        {"Connection refused",                                      false, true,  false, false, false, "=",                           "youtubeDesktopProxyRequired"},
        {"Operation timed out",                                     false, true,  false, false, false, "=",                           "youtubeDesktopProxyRequired"},
        {"ffurl_read returned 0xdfb9b0bb",                          false, true,  false, false, false, "mediaPlayerError",            "mediaPlayerError"},
        {"decoder said 0x1234",                                     false, false, false, false, true,  "mediaPlayerError",            "mediaPlayerError"},
        {"Could not open/initialize audio device -> no sound.",     false, false, false, false, false, "=",                           "="},
        {"something else",                                          false, false, false, false, true,  "=",                           "="},
        {"",                                                        false, false, false, false, true,  "=",                           "="},
    };
    // clang-format on
    const auto l10n = lookupAppLocalizations(AppLocale::parse(QStringLiteral("en")));
    for (const Row &row : rows) {
        const QString text = QString::fromUtf8(row.text);
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Handler::isFatal(text), row.fatal);
        EXPECT_EQ(Handler::isLikelyTransient(text), row.transient);
        EXPECT_EQ(Handler::isUnsupportedSourceFormat(text), row.unsupported);
        EXPECT_EQ(Handler::shouldSwitchPlaybackSource(text), row.switchSource);
        EXPECT_EQ(Handler::shouldReportToSentry(text), row.report);
        EXPECT_EQ(Handler::getFriendlyMessage(text, *l10n, false),
                  messageFor(row.message, text, *l10n));
        EXPECT_EQ(Handler::getFriendlyMessage(text, *l10n, true),
                  messageFor(row.youTubeMessage, text, *l10n));
    }
}

TEST(MediaPlayerErrorHandler, RecognisesDecoderAndYouTubeKinds)
{
    EXPECT_TRUE(Handler::isTrackDecoderInitFailure(
        QStringLiteral("Failed to initialize a decoder for codec 'hevc'.")));
    EXPECT_TRUE(Handler::isTrackDecoderInitFailure(QStringLiteral("Could not open codec.")));
    EXPECT_FALSE(Handler::isTrackDecoderInitFailure(QStringLiteral("could not open codec")));
    EXPECT_TRUE(Handler::isYouTubeCommandError(QStringLiteral("YOUTUBE_PLAYER_COMMAND_ERROR: x")));
    EXPECT_FALSE(Handler::isYouTubeCommandError(QStringLiteral(" YOUTUBE_PLAYER_COMMAND_ERROR:")));
    EXPECT_TRUE(Handler::isYouTubeInitializationError(
        QStringLiteral("YOUTUBE_PLAYER_INITIALIZATION_ERROR: x")));
}

TEST(MediaPlayerErrorHandler, ReportsWithRedactedAddressesInContextOrder)
{
    testing::RecordingCrashReporter reporter;
    Handler::reportToSentry(reporter, QStringLiteral("MEDIA_PLAYER_ERROR:[Failed to open]"));
    Handler::reportToSentry(reporter, QStringLiteral("HTTP 503"));
    EXPECT_TRUE(reporter.messages.isEmpty());

    json::Object native;
    native["phase"] = "error";
    Handler::reportToSentry(
        reporter,
        QStringLiteral(
            "MEDIA_PLAYER_ERROR:[Bad data at https://cdn.example/v.mp4?auth_key=k1&x=1]"),
        QStringLiteral("https://user:pw@cdn.example/v.mp4?x-oss-signature=s&security-token=t&id=3"),
        native, QStringLiteral("42"), std::nullopt);
    ASSERT_EQ(reporter.messages.size(), 1);
    const auto &message = reporter.messages.first();
    EXPECT_EQ(message.message, QStringLiteral("Media player error"));
    EXPECT_EQ(message.level, CrashLevel::warning);
    const QString raw = QStringLiteral(
        "MEDIA_PLAYER_ERROR:[Bad data at https://cdn.example/v.mp4?auth_key=[REDACTED]&x=1]");
    EXPECT_EQ(message.scope.tags.value(QStringLiteral("error.raw")), raw);
    const json::Object &context = message.scope.contexts.at("media_player").as_object();
    QStringList keys;
    for (const auto &entry : context)
        keys.append(json::toQString(entry.key()));
    EXPECT_EQ(keys, QStringList({QStringLiteral("raw_error"), QStringLiteral("native_player"),
                                 QStringLiteral("media_url"), QStringLiteral("transcript_id")}));
    EXPECT_EQ(json::toQString(context.at("raw_error").as_string()), raw);
    const QString url = json::toQString(context.at("media_url").as_string());
    EXPECT_FALSE(url.contains(QStringLiteral("pw")));
    EXPECT_TRUE(url.endsWith(
        QStringLiteral("v.mp4?x-oss-signature=[REDACTED]&security-token=[REDACTED]&id=3")));
}

TEST(MediaPlayerErrorHandler, ShortAudioFailuresGoOutAsMessagesOrExceptions)
{
    testing::RecordingCrashReporter reporter;
    Handler::reportShortAudioFailure(reporter, QStringLiteral("Timeout while loading"),
                                     QStringLiteral("word"));
    Handler::reportShortAudioFailure(reporter, QStringLiteral("decoder broke"),
                                     QStringLiteral("word"));
    Handler::reportShortAudioFailure(
        reporter, std::make_exception_ptr(std::runtime_error("bad clip")), QStringLiteral("tts"));
    Handler::reportShortAudioFailure(
        reporter, std::make_exception_ptr(std::runtime_error("Connection refused")),
        QStringLiteral("tts"));
    ASSERT_EQ(reporter.messages.size(), 1);
    EXPECT_EQ(reporter.messages[0].message, QStringLiteral("Short audio playback failed"));
    EXPECT_EQ(reporter.messages[0].scope.tags.value(QStringLiteral("short_audio.error_type")),
              QStringLiteral("String"));
    ASSERT_EQ(reporter.exceptions.size(), 1);
    EXPECT_EQ(reporter.exceptions[0].scope.tags.value(QStringLiteral("short_audio.source")),
              QStringLiteral("tts"));
}

} // namespace
} // namespace velmo
