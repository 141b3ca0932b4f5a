#pragma once

// The user's Baidu Netdisk cloud drive through the server, under "/baidu-netdisk": whether the
// drive is linked, linking it through the authorization page in a web window, listing a folder,
// the playable and the transcription streams of a file (waiting while the drive transcodes it),
// and unlinking. The status, linking and listing steps fail with BaiduNetdiskFailure, which names
// the step and the kind of failure and goes to crash reporting once, where it arose.

#include "core/api_client/repository_frame.h"
#include "core/platform/web_authentication.h"
#include "core/services/crash_event_sink.h"
#include "shared/models/cloud_drive/baidu_netdisk_auth_status.h"
#include "shared/models/cloud_drive/baidu_netdisk_file.h"
#include "shared/models/cloud_drive/baidu_netdisk_playback.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The step that failed.
enum class BaiduNetdiskStage { authStatus, authUrl, oauth, token, files };

enum class BaiduNetdiskFailureKind {
    // The server answered with a failure; its reason and status travel with it.
    api,
    invalidResponse,
    // The user closed the authorization window.
    cancelled,
    oauthRejected,
    missingCode,
    webviewUnavailable,
    // Another error of a platform call.
    platform,
    unexpected,
};

// "authStatus", "invalidResponse", ...
QString nameOf(BaiduNetdiskStage stage);
QString nameOf(BaiduNetdiskFailureKind kind);
// "unauthorized", "serverError", ...
QString nameOf(ApiFailureReason reason);

class BaiduNetdiskFailure : public std::exception
{
public:
    BaiduNetdiskFailure(BaiduNetdiskStage stage, BaiduNetdiskFailureKind kind,
                        std::optional<ApiFailureReason> apiReason = std::nullopt,
                        std::optional<int> statusCode = std::nullopt);

    // The failure an error of a step stands for, first match wins: a BaiduNetdiskFailure as it
    // is; PlatformCallException "CANCELED", "MISSING_CODE", "OAUTH_REJECTED"; BadStateException
    // "Webview is not available"; another PlatformCallException; DataFormatException or a JSON
    // type error (invalidResponse); anything else (unexpected).
    static BaiduNetdiskFailure from(BaiduNetdiskStage stage, std::exception_ptr error);

    BaiduNetdiskStage stage() const { return m_stage; }
    BaiduNetdiskFailureKind kind() const { return m_kind; }
    const std::optional<ApiFailureReason> &apiReason() const { return m_apiReason; }
    const std::optional<int> &statusCode() const { return m_statusCode; }
    // "BaiduNetdiskFailure(files, api)".
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    BaiduNetdiskStage m_stage;
    BaiduNetdiskFailureKind m_kind;
    std::optional<ApiFailureReason> m_apiReason;
    std::optional<int> m_statusCode;
    QByteArray m_what;
};

// Sends the failure to crash reporting: "baidu_netdisk_initialization_failed" at level "info"
// for a cancelled one and "warning" otherwise, with the tags stage, error_kind, api_reason and
// http_status (the last two when present). Never throws.
void reportBaiduNetdiskFailure(CrashEventSink &sink, const BaiduNetdiskFailure &failure);

enum class BaiduNetdiskTranscriptionStreamType { audioHls, videoHls };

// The HLS playlist a transcription downloads.
struct BaiduNetdiskTranscriptionStreamResponse
{
    // Empty when the server sent none.
    QString m3u8;
    BaiduNetdiskTranscriptionStreamType streamType = BaiduNetdiskTranscriptionStreamType::audioHls;
    // Why the server fell back to another stream than the first it tried.
    std::optional<QString> fallbackReason;

    // `streamType` is read first: "audio_hls" or "video_hls", anything else throws
    // PlainException "未知百度转录流类型: " + the value ("null" when absent).
    static BaiduNetdiskTranscriptionStreamResponse fromJson(const json::Value &value);
};

class BaiduNetdiskRepository : public Repository
{
public:
    // Shows the authorization page and completes with the address it finally redirects to.
    using AuthorizationOpener = std::function<QCoro::Task<QString>(QString)>;

    static constexpr char kCallbackScheme[] = "velmorakinto";
    static constexpr std::chrono::seconds kPlaybackRetryDelay{1};

    BaiduNetdiskRepository(ApiClient &client, CrashEventSink &failureEvents,
                           AuthorizationOpener openAuthorization);

    // The default opener: the facility's window with the callback scheme "velmorakinto".
    static AuthorizationOpener openerFor(WebAuthentication &facility);

    // The status, or nothing when reading it failed.
    QCoro::Task<std::optional<BaiduNetdiskAuthStatus>> fetchAuthStatus() const;
    // The linked account's tier, or nothing.
    QCoro::Task<std::optional<qint64>> fetchVipType() const;
    // The status when linked; else links the drive and reads the status again (a status with
    // `authorized` true when that read fails); nothing when the user did not authorize.
    QCoro::Task<std::optional<BaiduNetdiskAuthStatus>> ensureAuthorizedStatus() const;
    // Fetches the page address, shows the page and exchanges its code: true once linked, false
    // when the page came back with an error or without a code. Other failures throw.
    QCoro::Task<bool> authorize() const;
    // GET /files with onlyAudio=false, then `dir` when given and `start` when above 0.
    QCoro::Task<QList<BaiduNetdiskFile>> getFiles(std::optional<QString> dir = std::nullopt,
                                                  qint64 start = 0) const;
    // POST /playback-stream; one more request a second later while the drive transcodes, then
    // PlainException "百度未返回转码流，改用原片播放".
    QCoro::Task<BaiduNetdiskPlaybackStream> getPlaybackStream(qint64 fsId) const;
    // POST /transcription-stream up to `maxRetries` times, `retryDelay` seconds apart while the
    // drive transcodes. Throws PlainException.
    QCoro::Task<BaiduNetdiskTranscriptionStreamResponse>
    getTranscriptionStream(qint64 fsId, bool forceVideo, int maxRetries = 36,
                           int retryDelaySeconds = 5) const;
    // POST /logout: whether the server's data has `success` true; false on any failure.
    QCoro::Task<bool> logout() const;

    // Whether a failure message says the drive is still transcoding.
    static bool isTranscodingError(const QString &message);

private:
    QCoro::Task<BaiduNetdiskAuthStatus> readAuthStatus() const;

    CrashEventSink *m_failureEvents;
    AuthorizationOpener m_openAuthorization;
};

} // namespace velmo
