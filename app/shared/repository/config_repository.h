#pragma once

// The server's configuration records under the prefix "/config": the learnable languages and
// the selectable upload languages, the expression catalog, the link-import rules, the YouTube
// client lists, download policy, Data API key and audio-stream ranking, the importable media file
// types, the WeCom contacts and the preparation of transcription audio. Every call is one
// request.
//
// The language lists throw PlainException when they cannot be had, since their caller retries
// and keeps its built-in list meanwhile; so does the audio-stream ranking. Every other operation
// gives nothing or a default on a failure, so its caller goes on with it. The YouTube requests
// allow the server 2 s in all and abort a request still running after that; the transcription
// audio settings also wait 2 s, but leave the request to finish and drop its late answer.

#include "core/api_client/repository_frame.h"
#include "shared/models/config/language_config.h"
#include "shared/models/config/link_import_config.h"
#include "shared/models/config/media_file_type_config.h"
#include "shared/models/config/transcription_audio_config.h"
#include "shared/models/config/wecom_config.h"
#include "shared/models/config/youtube_download_policy.h"
#include "shared/models/expression_catalog.h"
#include "shared/models/youtube/youtube_audio_selection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class ConfigRepository : public Repository
{
public:
    // The time a YouTube configuration request is given, retries included.
    static constexpr std::chrono::milliseconds kYoutubeConfigTimeLimit{2000};
    // The time the transcription audio settings are waited for.
    static constexpr std::chrono::milliseconds kTranscriptionAudioTimeLimit{2000};

    explicit ConfigRepository(ApiClient &client, QString prefix = QStringLiteral("/config"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/learn-language, each element read as a LanguageConfig. Throws "Failed to get
    // language select config" for a failed request, an unreadable answer or null data.
    QCoro::Task<QList<LanguageConfig>> getLanguageConfig() const;
    // GET <prefix>/language-select. Throws "Failed to get language config" for a failed request,
    // an unreadable answer or null data.
    QCoro::Task<QList<LanguageSelectConfig>> getLanguageSelectConfig() const;
    // GET <prefix>/expression-catalog; nothing on any failure or for null data.
    QCoro::Task<std::optional<ExpressionCatalog>> getExpressionCatalog() const;
    // GET <prefix>/link-import; nothing on any failure, a cancellation included.
    QCoro::Task<std::optional<LinkImportConfig>>
    getLinkImportConfig(std::optional<CancelToken> cancelToken = std::nullopt) const;
    // GET <prefix>/yt-audio-clients when `audioOnly`, else <prefix>/yt-clients: the client names,
    // or nothing on a failure, after the time limit, or for an empty list.
    QCoro::Task<std::optional<QStringList>> getYoutubeClients(bool audioOnly) const;
    // GET <prefix>/youtube-download-policy: nothing on a failure (a policy the record refuses
    // included) or after the time limit. Once the caller's token is cancelled, before or during
    // the request, the call throws RequestCancelledError instead.
    QCoro::Task<std::optional<YoutubeDownloadPolicy>>
    getYoutubeDownloadPolicy(std::optional<CancelToken> cancelToken = std::nullopt) const;

    // GET <prefix>/youtube-api-key: the answer's `apiKey`, "" when it has none and on a failed
    // request. An `apiKey` that is not text throws json::TypeError.
    QCoro::Task<QString> getYoutubeApiKey() const;
    // GET <prefix>/media-file-types: MediaFileTypeConfig::builtIn() on any failure.
    QCoro::Task<MediaFileTypeConfig> getMediaFileTypeConfig() const;
    // GET <prefix>/wecom; nothing on any failure.
    QCoro::Task<std::optional<WeComConfig>> getWeComConfig() const;
    // GET <prefix>/transcription-audio, waited for kTranscriptionAudioTimeLimit on the client's
    // clock: the default configuration on any failure or when the answer is later.
    QCoro::Task<TranscriptionAudioConfig> getTranscriptionAudioConfig() const;
    // POST <prefix>/yt-audio-candidates/rank with `videoId`, `languageHints` and `candidates`.
    // Once the token is cancelled the call throws RequestCancelledError, whatever the answer;
    // other failures throw the server's message or "Failed to rank YouTube audio candidates".
    QCoro::Task<YoutubeAudioSelectionResult>
    rankYoutubeAudioCandidates(CancelToken cancelToken,
                               QList<YoutubeAudioCandidateMetadata> candidates,
                               QStringList languageHints, QString videoId) const;
};

} // namespace velmo
