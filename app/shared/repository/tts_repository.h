#pragma once

// The server's text-to-speech service under "/tts": the audio address of a short text, the same
// as a playable address with word pronunciations served from the local cache, and the streamed
// example reading that starts playing before it is complete.

#include "core/api_client/repository_frame.h"
#include "shared/repository/tts_audio.h"
#include "shared/storage/session_storage.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The server cannot speak the requested language; `languageCode` is the language it named.
class TtsUnsupportedLanguageException : public std::exception
{
public:
    explicit TtsUnsupportedLanguageException(std::optional<QString> languageCode);

    const std::optional<QString> &languageCode() const { return m_languageCode; }
    // "TTS language is unsupported: " followed by the code, or "null".
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    std::optional<QString> m_languageCode;
    QByteArray m_what;
};

// The request body every speech request sends, keys in this order: `text` as given, then
// `transcriptId`, `accent`, `language` (trimmed, only when not empty), `pronunciation` (trimmed,
// only when not empty) and `purpose` "pronunciation" for a dictionary pronunciation.
json::Object buildTtsRequestBody(const QString &text,
                                 const std::optional<QString> &language = std::nullopt,
                                 std::optional<qint64> transcriptId = std::nullopt,
                                 const std::optional<QString> &accent = std::nullopt,
                                 const std::optional<QString> &pronunciation = std::nullopt,
                                 bool standardPronunciation = false);

// The language of an error code "TTS_LANGUAGE_UNSUPPORTED:<language>" (possibly empty); nothing
// for the bare code, any other code or none.
std::optional<QString>
unsupportedTtsLanguageCodeFromFailureCode(const std::optional<QString> &code);

class TtsRepository : public Repository
{
public:
    // The voice preference key to its voice id (null for the default voice), in key order.
    using VoicePreferences = QMap<QString, std::optional<QString>>;

    // Texts longer than this are never cached.
    static constexpr qsizetype kMaxCachedTextLength = 200;
    static constexpr std::chrono::milliseconds kExampleReceiveTimeout{45000};

    // Without a cache the first cached request makes the default one and keeps it; without a
    // progressive source a streamed example fails as unavailable.
    TtsRepository(ApiClient &client, const SessionStorage &sessions,
                  std::shared_ptr<TtsAudioCache> cache = nullptr,
                  std::shared_ptr<ProgressiveTtsAudioSource> progressive = nullptr);

    // POST /tts with the request body: the audio address as the server gave it (possibly
    // empty). A failure throws TtsUnsupportedLanguageException for the unsupported-language
    // codes, else PlainException with the message or "获取 TTS 音频失败 " + text.
    QCoro::Task<QString> getTtsAudio(QString text, std::optional<QString> accent = std::nullopt,
                                     std::optional<QString> pronunciation = std::nullopt,
                                     bool standardPronunciation = false,
                                     std::optional<qint64> transcriptId = std::nullopt,
                                     std::optional<QString> language = std::nullopt) const;

    struct PlaybackRequest
    {
        QString text;
        std::optional<QString> accent;
        bool bypassCache = false;
        std::optional<QString> language;
        std::optional<QString> pronunciation;
        bool standardPronunciation = false;
        std::optional<qint64> transcriptId;
        std::optional<VoicePreferences> voices;
    };

    // A playable address: the server's address as a media address, through the pronunciation
    // cache for a word or short phrase of a signed-in user (not bypassed, a dictionary
    // pronunciation or an accent, voices given, at most 200 characters). Errors of getTtsAudio
    // pass through.
    QCoro::Task<QString> getPlaybackAudio(PlaybackRequest request);

    // The object the cache files one audio under: version, server, session, user, the request
    // body of the trimmed text and the voices in ascending key order.
    static json::Object cacheRequest(const QString &apiUrl, const Session &session,
                                     const PlaybackRequest &request);

    // POST /tts/example-stream on the open HTTP layer (45 s, no retries, the caller's token). An
    // ndjson answer becomes a progressive audio; 404 and a "legacy" answer give nothing (the
    // caller falls back to getPlaybackAudio); a "cached" answer plays its address. Another status
    // throws BadStateException "Example TTS request failed (<status>)", another answer
    // DataFormatException "Invalid example TTS response"; transport errors and cancellations
    // reach the caller as HttpException.
    QCoro::Task<std::shared_ptr<ProgressiveTtsAudio>>
    openExampleAudio(QString text, CancelToken cancelToken, QString requestId,
                     std::optional<QString> language = std::nullopt,
                     std::optional<qint64> transcriptId = std::nullopt) const;

    // The address of a "cached" example: full addresses as they are; a path after the CDN base,
    // with one "/" between them.
    static QString exampleAddress(const QString &url, const QString &cdnBase);

private:
    std::shared_ptr<TtsAudioCache> audioCache();
    // getTtsAudio, with a non-empty address made a media address.
    static QCoro::Task<QString> loadPlayable(const TtsRepository *self, PlaybackRequest request);

    const SessionStorage *m_sessions;
    std::shared_ptr<TtsAudioCache> m_cache;
    std::shared_ptr<ProgressiveTtsAudioSource> m_progressive;
};

} // namespace velmo
