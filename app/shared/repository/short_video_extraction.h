#pragma once

// What the link import needs of the device-side short-video extraction: the import runner that
// sets the time budgets of the device and the server attempts, the TikTok, Douyin and Xiaohongshu
// services with their process-wide header templates and the Douyin playbook, and the HTTP client
// an attempt uses. One bundle is wired at start-up; tests hand in a recording one.

#include "core/api_client/cancel_token.h"
#include "core/json/json.h"
#include "shared/models/config/link_import_config.h"
#include "shared/models/link_import/douyin_mix_import.h"
#include "shared/models/link_import/link_import_response.h"

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace velmo {

// What the device fetched of a Douyin page.
struct DouyinPageArtifact
{
    QString sourceUrl;
    QString resolvedUrl;
    QString html;
    // The detail probe's diagnostic object, when the page was probed.
    std::optional<json::Object> detailProbe;
};

// The server could not parse a Douyin page artifact; the device parses it itself.
class DouyinRemoteParseFallbackException : public std::exception
{
public:
    explicit DouyinRemoteParseFallbackException(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The short video is no longer available. `reason` is the platform's own reason when the page
// gives one, `resolvedUrl` the page address after redirects.
class ShortVideoItemUnavailableException : public std::exception
{
public:
    explicit ShortVideoItemUnavailableException(QString platform, QString message,
                                                std::optional<QString> itemId = std::nullopt,
                                                std::optional<QString> reason = std::nullopt,
                                                QString resolvedUrl = QString())
        : m_platform(std::move(platform))
        , m_message(std::move(message))
        , m_itemId(std::move(itemId))
        , m_reason(std::move(reason))
        , m_resolvedUrl(std::move(resolvedUrl))
        , m_what(m_message.toUtf8())
    {}
    const QString &resolvedUrl() const { return m_resolvedUrl; }
    const QString &platform() const { return m_platform; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &itemId() const { return m_itemId; }
    const std::optional<QString> &reason() const { return m_reason; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_platform;
    QString m_message;
    std::optional<QString> m_itemId;
    std::optional<QString> m_reason;
    QString m_resolvedUrl;
    QByteArray m_what;
};

// The HTTP client of one device attempt, bound to the attempt's cancel token.
class ShortVideoHttpClient
{
public:
    virtual ~ShortVideoHttpClient() = default;
    // Ends every request still running; the client is not used afterwards.
    virtual void close(bool force) = 0;
};

class ShortVideoExtraction
{
public:
    using DeviceAttempt = std::function<QCoro::Task<LinkImportResponse>(CancelToken)>;
    // True when the device attempt's error reaches the caller without a server attempt.
    using NoFallbackTest = std::function<bool(std::exception_ptr)>;
    using ServerAttempt =
        std::function<QCoro::Task<LinkImportResponse>(CancelToken, std::chrono::microseconds)>;
    // Given the video id, the user agent and the msToken.
    using DouyinDetailSigner =
        std::function<QCoro::Task<DouyinSignedDetail>(QString, QString, std::optional<QString>)>;
    using DouyinArtifactParser = std::function<QCoro::Task<LinkImportResponse>(DouyinPageArtifact)>;

    static constexpr std::chrono::seconds deviceBudget{10};
    static constexpr std::chrono::seconds totalBudget{30};

    virtual ~ShortVideoExtraction() = default;

    // Mode "disabled" fails, "server-first" runs the server attempt alone within the total
    // budget; any other mode runs the device attempt within the device budget and, when it fails
    // and the test allows, the server attempt with what is left.
    virtual QCoro::Task<LinkImportResponse> run(QString mode, DeviceAttempt deviceAttempt,
                                                NoFallbackTest noFallback,
                                                ServerAttempt serverAttempt) = 0;
    // The device attempt alone, with a token of its own, within the total budget.
    virtual QCoro::Task<LinkImportResponse> runDeviceOnly(CancelToken token,
                                                          DeviceAttempt deviceAttempt) = 0;

    // A client per cancel token; the caller closes it when its attempt ends.
    virtual std::unique_ptr<ShortVideoHttpClient> makeHttpClient(CancelToken token) = 0;

    virtual void configureTikTokHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) = 0;
    virtual QCoro::Task<LinkImportResponse> parseTikTok(QString link) = 0;
    virtual void cacheTikTokMediaHeaders(const LinkImportResponse &response) = 0;

    virtual void configureDouyinHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) = 0;
    virtual void setDouyinPlaybook(DouyinImportPlaybook playbook) = 0;
    // Without a client the service uses its own; without an artifact parser it parses the page
    // artifact itself.
    virtual QCoro::Task<LinkImportResponse>
    parseDouyin(ShortVideoHttpClient *client, std::optional<CancelToken> token, QString link,
                DouyinDetailSigner signer, std::optional<DouyinArtifactParser> artifactParser) = 0;

    virtual void configureXiaohongshuHeaderTemplates(StringMap mediaHeaders,
                                                     StringMap mobilePageHeaders,
                                                     StringMap pcPageHeaders) = 0;
    virtual QCoro::Task<LinkImportResponse> parseXiaohongshu(ShortVideoHttpClient *client,
                                                             QString link) = 0;
};

// The bundle while no device-side extraction is built: every extraction fails with "device
// extraction unavailable", and the runner runs the server attempt alone within the total budget
// (mode "disabled" still fails as paused).
std::unique_ptr<ShortVideoExtraction> makeServerOnlyShortVideoExtraction();

} // namespace velmo
