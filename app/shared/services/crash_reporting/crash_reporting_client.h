#pragma once

// The client of the crash-reporting service. Events and structured log records pass the
// options' filters, which read the crash-report switch at every call, so nothing raised before
// the user agreed is sent or kept; what passes is scrubbed of credentials and posted as an
// envelope to the ingest endpoint named by the DSN. A missing or bad DSN disables sending with
// one log line. Native crashes of earlier runs are held until reportingEnabled() and then sent
// as fatal events.
//
// Wiring at start-up (the composition root):
//
//     CrashReportingClient client(
//         applicationCrashReportingOptions(Constant::sentryDsn(), Constant::version(),
//                                          Constant::env(), [&] { return sentryEnabled; },
//                                          QUrl(Constant::cdnUrl()).host()),
//         clock, CrashReportingClient::systemRandom(), CrashHostFacts::current());
//     client.holdNativeCrashReports(NativeCrashHandler::takePendingReports(storageFolder));
//     auto handler = NativeCrashHandler::install(storageFolder, Constant::version());
//     diagnostics.setReporter(client.persistedStateReporter());
//     ... when the switch turns on: client.reportingEnabled();

#include "core/async/lifetime_guard.h"
#include "core/time/clock.h"
#include "shared/services/crash_reporting/crash_event.h"
#include "shared/services/crash_reporting/crash_reporter.h"
#include "shared/services/crash_reporting/native_crash_handler.h"
#include "shared/storage/persisted_state_diagnostics.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmo {

// "<scheme>://<32 hexadecimal digits>@<host>[:port]/<numeric project id>": the project's public
// key, the ingest host and the project. The scheme (https, or http for a local endpoint) is used
// as written.
struct CrashReportingDsn
{
    QString scheme;
    QString publicKey;
    QString host;
    int port = -1;
    QString projectId;

    bool operator==(const CrashReportingDsn &) const = default;
    // None for an empty or malformed text.
    static std::optional<CrashReportingDsn> parse(const QString &text);
    // <scheme>://<host>[:port]/api/<project id>/envelope/
    QUrl envelopeUrl() const;
    // "Sentry sentry_version=7, sentry_key=<key>, sentry_client=velmorakinto/<version>"
    QByteArray authHeader(const QString &clientVersion) const;
};

size_t qHash(const CrashReportingDsn &record, size_t seed = 0) noexcept;

// Facts of the device and the program that every event carries in its contexts.
struct CrashHostFacts
{
    QString osName;
    QString osVersion;
    QString kernelVersion;
    QString cpuArchitecture;
    QString appName;
    // Personal data, sent only with sendDefaultPii.
    QString executablePath;
    QString hostName;

    bool operator==(const CrashHostFacts &) const = default;
    // This device and program (QSysInfo, the application's file path).
    static CrashHostFacts current();
};

size_t qHash(const CrashHostFacts &record, size_t seed = 0) noexcept;

struct CrashReportingOptions
{
    using BeforeSend = std::function<std::optional<CrashEvent>(CrashEvent)>;
    using LogFilter = std::function<std::optional<StructuredLogRecord>(StructuredLogRecord)>;
    using BreadcrumbFilter = std::function<std::optional<CrashBreadcrumb>(CrashBreadcrumb)>;

    // Empty or malformed: nothing is sent.
    QString dsn;
    QString release;
    QString environment;
    std::optional<QString> dist;
    // Adds the executable's path, the host name and the sender's address to events.
    bool sendDefaultPii = true;
    // The share of performance traces that are sent.
    double tracesSampleRate = 0.05;
    // Decides on every event before it is sent; none drops it. Without one every event passes.
    BeforeSend beforeSend;
    // Decides on every structured log record; none drops it. Without one every record passes.
    LogFilter beforeSendLog;
    // Decides on every breadcrumb before it joins the trail; none drops it. Without one every
    // breadcrumb joins.
    BreadcrumbFilter beforeBreadcrumb;
    // The trail keeps the latest this many breadcrumbs.
    int maxBreadcrumbs = 100;
};

// The options the application starts with: the before-send filter, the persisted-state log
// filter and the breadcrumb filter (nothing joins the trail while the switch is off), all reading
// `reportingSwitch` at every call; send default personal data on; traces sampled at 0.05.
CrashReportingOptions applicationCrashReportingOptions(QString dsn, QString release,
                                                       QString environment,
                                                       std::function<bool()> reportingSwitch,
                                                       QString contentDeliveryHost);

enum class CrashSendOutcome {
    // The ingest endpoint accepted the envelope.
    sent,
    // A filter dropped it.
    dropped,
    // No valid DSN: nothing is ever sent.
    notConfigured,
    // The endpoint could not be reached or refused the envelope.
    failed,
};

class CrashReportingClient final : public CrashReporter
{
public:
    // A number in [0, 1) for each call.
    using RandomSource = std::function<double()>;

    // Logs one line when the DSN is missing or malformed.
    CrashReportingClient(CrashReportingOptions options, const Clock &clock, RandomSource random,
                         CrashHostFacts host);
    // Aborts the envelopes in flight; their captures answer `failed`.
    ~CrashReportingClient() override;
    CrashReportingClient(const CrashReportingClient &) = delete;
    CrashReportingClient &operator=(const CrashReportingClient &) = delete;

    // Draws from the process's own random generator.
    static RandomSource systemRandom();

    bool isSendingEnabled() const { return m_dsn.has_value(); }
    const CrashReportingOptions &options() const { return m_options; }

    // Completes the event (id, time, platform, release, environment, SDK, contexts), passes it
    // through beforeSend, scrubs it (scrubbedForSending) and sends it.
    QCoro::Task<CrashSendOutcome> captureEvent(CrashEvent event);
    // The same with the event's own scope only: no trail, no scope tags or contexts and no user
    // beyond what the event names itself.
    QCoro::Task<CrashSendOutcome> captureEventWithOwnScope(CrashEvent event);
    // An error event for the exception: its thrown object and one exception entry, over the
    // given event's other fields.
    QCoro::Task<CrashSendOutcome> captureException(std::exception_ptr error, CrashEvent event = {});
    QCoro::Task<CrashSendOutcome> captureMessage(QString message,
                                                 CrashLevel level = CrashLevel::info);
    // A message with the scope's tags and contexts.
    QCoro::Task<CrashSendOutcome> captureMessage(QString message, CrashLevel level,
                                                 CrashScope scope);

    void reportMessage(QString message, CrashLevel level, CrashScope scope) override;
    void reportException(std::exception_ptr error, CrashScope scope) override;
    // Every later event names this user unless it names one itself.
    void setUser(std::optional<CrashUser> user) override { m_user = std::move(user); }
    const std::optional<CrashUser> &user() const { return m_user; }
    void setScopeTag(const QString &key, const QString &value) override;
    void setScopeContext(const QString &name, json::Object context) override;
    const StringMap &scopeTags() const { return m_scopeTags; }
    const json::Object &scopeContexts() const { return m_scopeContexts; }

    // Passes the record through beforeSendLog and sends what is left as a log item.
    QCoro::Task<CrashSendOutcome> captureLog(StructuredLogRecord record);

    // Adds a breadcrumb to the trail that every later event carries before its own (oldest
    // first), once beforeBreadcrumb let it through; it is stamped with the clock's time when it
    // has none. The oldest give way beyond maxBreadcrumbs.
    void addBreadcrumb(CrashBreadcrumb breadcrumb) override;
    const QList<CrashBreadcrumb> &breadcrumbs() const { return m_breadcrumbs; }

    // Whether a performance trace is to be sent: a draw below tracesSampleRate.
    bool shouldSampleTrace() const;

    // The reporter of the persisted-state measurements: the record "hydrated_cache_startup" as a
    // structured log. It does nothing once the client is gone.
    PersistedStateDiagnostics::Reporter persistedStateReporter();

    // Keeps the native crash reports of earlier runs until reportingEnabled(); they are dropped
    // with the client when reporting is never enabled.
    void holdNativeCrashReports(QList<NativeCrashReport> reports);
    const QList<NativeCrashReport> &heldNativeCrashReports() const { return m_heldReports; }
    // Called when the crash-report switch turns on: sends the held reports as fatal events
    // (through the filters like every event) and forgets them.
    QCoro::Task<void> reportingEnabled();

    // The fatal event a native crash report stands for.
    static CrashEvent eventFromNativeCrash(const NativeCrashReport &report);

private:
    CrashEvent completed(CrashEvent event, bool withScope = true) const;
    QCoro::Task<CrashSendOutcome> send(CrashEvent event, bool withScope);
    QByteArray envelope(const QString &eventId, const QByteArray &itemHeader,
                        const QByteArray &payload) const;
    QCoro::Task<CrashSendOutcome> post(QByteArray body);

    CrashReportingOptions m_options;
    std::optional<CrashReportingDsn> m_dsn;
    const Clock &m_clock;
    RandomSource m_random;
    CrashHostFacts m_host;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QList<QPointer<QNetworkReply>> m_inFlight;
    QList<NativeCrashReport> m_heldReports;
    QList<CrashBreadcrumb> m_breadcrumbs;
    std::optional<CrashUser> m_user;
    StringMap m_scopeTags;
    json::Object m_scopeContexts;
    LifetimeGuard m_lifetime{"The crash-reporting client"};
};

} // namespace velmo
