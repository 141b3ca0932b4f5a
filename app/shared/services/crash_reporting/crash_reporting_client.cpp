#include "shared/services/crash_reporting/crash_reporting_client.h"

#include "core/logging/log.h"
#include "core/logging/redaction.h"
#include "core/utils/record_hash.h"
#include "shared/services/crash_reporting/before_send_filter.h"
#include "shared/services/crash_reporting/crash_reporting_log.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace velmo {

namespace {

constexpr std::chrono::milliseconds kSendTimeout{30'000};
const char kSdkName[] = "velmorakinto";

QString newEventId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

json::Object contextObject(std::initializer_list<std::pair<std::string_view, QString>> members)
{
    json::Object object;
    for (const auto &[key, value] : members) {
        if (!value.isEmpty())
            object[key] = json::toValue(value);
    }
    return object;
}

// Adds the context unless the event has one of that name.
void addContext(CrashEvent &event, std::string_view name, json::Object context)
{
    if (!event.contexts.contains(name) && !context.empty())
        event.contexts[name] = std::move(context);
}

json::Value logAttribute(const QString &name, const LogAttributeValue &value)
{
    json::Object attribute;
    if (const qint64 *number = std::get_if<qint64>(&value)) {
        attribute["value"] = json::toValue(*number);
        attribute["type"] = "integer";
    } else if (const double *real = std::get_if<double>(&value)) {
        attribute["value"] = json::toValue(*real);
        attribute["type"] = "double";
    } else if (const bool *flag = std::get_if<bool>(&value)) {
        attribute["value"] = json::toValue(*flag);
        attribute["type"] = "boolean";
    } else {
        const QString &text = std::get<QString>(value);
        attribute["value"] = json::toValue(isSensitiveName(name) ? redactedValue() : text);
        attribute["type"] = "string";
    }
    return json::Value(std::move(attribute));
}

QString logLevelName(StructuredLogRecord::Level level)
{
    switch (level) {
    case StructuredLogRecord::Level::Debug:
        return QStringLiteral("debug");
    case StructuredLogRecord::Level::Info:
        return QStringLiteral("info");
    case StructuredLogRecord::Level::Warning:
        return QStringLiteral("warn");
    case StructuredLogRecord::Level::Error:
        return QStringLiteral("error");
    }
    return QStringLiteral("info");
}

void logNotSent(int status, const QString &error)
{
    qCWarning(lcCrashReporting).noquote() << logEvent(
        QStringLiteral("crash_report_not_sent"),
        {{QStringLiteral("status"), QString::number(status)}, {QStringLiteral("error"), error}});
}

QCoro::Task<void> reportMetrics(CrashReportingClient *client, LifetimeToken alive,
                                PersistedStateMetrics metrics)
{
    if (!alive)
        co_return;
    co_await client->captureLog(PersistedStateDiagnostics::startupRecord(metrics));
}

} // namespace

std::optional<CrashReportingDsn> CrashReportingDsn::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.hasQuery() || url.hasFragment() || !url.password().isEmpty())
        return std::nullopt;
    static const QRegularExpression kKey(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{32}")));
    static const QRegularExpression kProjectPath(
        QRegularExpression::anchoredPattern(QStringLiteral("/([0-9]+)")));
    CrashReportingDsn dsn;
    dsn.scheme = url.scheme().toLower();
    dsn.publicKey = url.userName();
    dsn.host = url.host();
    dsn.port = url.port();
    const QRegularExpressionMatch project = kProjectPath.match(url.path());
    if ((dsn.scheme != QLatin1String("https") && dsn.scheme != QLatin1String("http")) ||
        !kKey.match(dsn.publicKey).hasMatch() || dsn.host.isEmpty() || !project.hasMatch())
        return std::nullopt;
    dsn.projectId = project.captured(1);
    return dsn;
}

QUrl CrashReportingDsn::envelopeUrl() const
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/api/") + projectId + QStringLiteral("/envelope/"));
    return url;
}

QByteArray CrashReportingDsn::authHeader(const QString &clientVersion) const
{
    return (QStringLiteral("Sentry sentry_version=7, sentry_key=") + publicKey +
            QStringLiteral(", sentry_client=") + QLatin1String(kSdkName) + QLatin1Char('/') +
            clientVersion)
        .toUtf8();
}

VELMO_RECORD_HASH(CrashReportingDsn)

CrashHostFacts CrashHostFacts::current()
{
    CrashHostFacts facts;
    facts.osName = QSysInfo::prettyProductName();
    facts.osVersion = QSysInfo::productVersion();
    facts.kernelVersion = QSysInfo::kernelVersion();
    facts.cpuArchitecture = QSysInfo::currentCpuArchitecture();
    facts.hostName = QSysInfo::machineHostName();
    if (QCoreApplication::instance()) {
        facts.appName = QCoreApplication::applicationName();
        facts.executablePath = QCoreApplication::applicationFilePath();
    }
    return facts;
}

VELMO_RECORD_HASH(CrashHostFacts)

CrashReportingOptions applicationCrashReportingOptions(QString dsn, QString release,
                                                       QString environment,
                                                       std::function<bool()> reportingSwitch,
                                                       QString contentDeliveryHost)
{
    CrashReportingOptions options;
    options.dsn = std::move(dsn);
    options.release = std::move(release);
    options.environment = std::move(environment);
    options.sendDefaultPii = true;
    options.tracesSampleRate = 0.05;
    options.beforeSend = [reportingSwitch,
                          host = std::move(contentDeliveryHost)](CrashEvent event) {
        return beforeSend(std::move(event), reportingSwitch && reportingSwitch(), host);
    };
    options.beforeSendLog = [reportingSwitch](StructuredLogRecord record) {
        return sanitizePersistedStateLog(std::move(record), reportingSwitch && reportingSwitch());
    };
    options.beforeBreadcrumb =
        [reportingSwitch](CrashBreadcrumb breadcrumb) -> std::optional<CrashBreadcrumb> {
        if (!reportingSwitch || !reportingSwitch())
            return std::nullopt;
        return breadcrumb;
    };
    return options;
}

CrashReportingClient::CrashReportingClient(CrashReportingOptions options, const Clock &clock,
                                           RandomSource random, CrashHostFacts host)
    : m_options(std::move(options))
    , m_dsn(CrashReportingDsn::parse(m_options.dsn))
    , m_clock(clock)
    , m_random(std::move(random))
    , m_host(std::move(host))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    if (!m_dsn) {
        qCWarning(lcCrashReporting).noquote()
            << logEvent(QStringLiteral("crash_reporting_disabled"),
                        {{QStringLiteral("reason"), m_options.dsn.trimmed().isEmpty()
                                                        ? QStringLiteral("no DSN")
                                                        : QStringLiteral("malformed DSN")}});
    }
}

CrashReportingClient::~CrashReportingClient()
{
    m_lifetime.release();
    const QList<QPointer<QNetworkReply>> inFlight = std::exchange(m_inFlight, {});
    bool aborted = false;
    for (const QPointer<QNetworkReply> &reply : inFlight) {
        if (reply) {
            reply->abort();
            aborted = true;
        }
    }
    // A send resumes from the event loop through its reply's finished signal, queued on the
    // reply: the manager, which owns the replies, goes only after those resumptions, or the
    // sends would stay suspended for good.
    if (aborted)
        m_network.release()->deleteLater();
}

CrashReportingClient::RandomSource CrashReportingClient::systemRandom()
{
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

void CrashReportingClient::setScopeTag(const QString &key, const QString &value)
{
    m_scopeTags.insert(key, value);
}

void CrashReportingClient::setScopeContext(const QString &name, json::Object context)
{
    m_scopeContexts[name.toStdString()] = std::move(context);
}

CrashEvent CrashReportingClient::completed(CrashEvent event, bool withScope) const
{
    if (event.eventId.isEmpty())
        event.eventId = newEventId();
    if (!event.timestamp)
        event.timestamp = DateTime::fromQDateTime(m_clock.now().toUTC());
    if (!event.platform)
        event.platform = QStringLiteral("native");
    if (!event.release && !m_options.release.isEmpty())
        event.release = m_options.release;
    if (!event.environment && !m_options.environment.isEmpty())
        event.environment = m_options.environment;
    if (!event.dist)
        event.dist = m_options.dist;
    if (!event.sdk)
        event.sdk = CrashSdk{QLatin1String(kSdkName), m_options.release};
    if (withScope) {
        for (const auto &[key, value] : m_scopeTags) {
            if (!event.tags.contains(key))
                event.tags.insert(key, value);
        }
        for (const auto &member : m_scopeContexts) {
            if (!event.contexts.contains(member.key()))
                event.contexts[member.key()] = member.value();
        }
    }
    if (withScope && !event.user && m_user)
        event.user = m_user;
    if (withScope && !m_breadcrumbs.isEmpty()) {
        event.breadcrumbs = m_breadcrumbs + event.breadcrumbs;
        const qsizetype excess = event.breadcrumbs.size() - std::max(0, m_options.maxBreadcrumbs);
        if (excess > 0)
            event.breadcrumbs.remove(0, excess);
    }
    addContext(event, "os",
               contextObject({{"name", m_host.osName},
                              {"version", m_host.osVersion},
                              {"kernel_version", m_host.kernelVersion}}));
    addContext(event, "device", contextObject({{"arch", m_host.cpuArchitecture}}));
    json::Object app =
        contextObject({{"app_name", m_host.appName}, {"app_version", m_options.release}});
    if (m_options.sendDefaultPii && !m_host.executablePath.isEmpty())
        app["executable_path"] = json::toValue(m_host.executablePath);
    addContext(event, "app", std::move(app));
    if (m_options.sendDefaultPii) {
        if (!event.serverName && !m_host.hostName.isEmpty())
            event.serverName = m_host.hostName;
        CrashUser user = event.user.value_or(CrashUser());
        if (!user.ipAddress)
            user.ipAddress = QStringLiteral("{{auto}}");
        event.user = user;
    }
    return event;
}

void CrashReportingClient::addBreadcrumb(CrashBreadcrumb breadcrumb)
{
    if (!breadcrumb.timestamp)
        breadcrumb.timestamp = DateTime::fromQDateTime(m_clock.now().toUTC());
    if (m_options.beforeBreadcrumb) {
        std::optional<CrashBreadcrumb> kept = m_options.beforeBreadcrumb(std::move(breadcrumb));
        if (!kept)
            return;
        breadcrumb = std::move(*kept);
    }
    m_breadcrumbs.append(std::move(breadcrumb));
    const qsizetype excess = m_breadcrumbs.size() - std::max(0, m_options.maxBreadcrumbs);
    if (excess > 0)
        m_breadcrumbs.remove(0, excess);
}

QByteArray CrashReportingClient::envelope(const QString &eventId, const QByteArray &itemHeader,
                                          const QByteArray &payload) const
{
    json::Object header;
    if (!eventId.isEmpty())
        header["event_id"] = json::toValue(eventId);
    header["sent_at"] =
        json::toValue(DateTime::fromQDateTime(m_clock.now().toUTC()).toIso8601String());
    return json::toText(json::Value(std::move(header))) + '\n' + itemHeader + '\n' + payload + '\n';
}

QCoro::Task<CrashSendOutcome> CrashReportingClient::captureEvent(CrashEvent event)
{
    return send(std::move(event), true);
}

QCoro::Task<CrashSendOutcome> CrashReportingClient::captureEventWithOwnScope(CrashEvent event)
{
    return send(std::move(event), false);
}

QCoro::Task<CrashSendOutcome> CrashReportingClient::send(CrashEvent event, bool withScope)
{
    if (!m_dsn)
        co_return CrashSendOutcome::notConfigured;
    CrashEvent full = completed(std::move(event), withScope);
    std::optional<CrashEvent> decided =
        m_options.beforeSend ? m_options.beforeSend(std::move(full)) : std::move(full);
    if (!decided)
        co_return CrashSendOutcome::dropped;
    const CrashEvent outgoing = scrubbedForSending(std::move(*decided));
    const QByteArray payload = json::toText(json::Value(outgoing.toJson()));
    json::Object item;
    item["type"] = "event";
    item["content_type"] = "application/json";
    item["length"] = json::toValue(qint64(payload.size()));
    co_return co_await post(
        envelope(outgoing.eventId, json::toText(json::Value(std::move(item))), payload));
}

QCoro::Task<CrashSendOutcome> CrashReportingClient::captureException(std::exception_ptr error,
                                                                     CrashEvent event)
{
    const CrashThrown thrown = crashThrownFrom(error);
    event.level = CrashLevel::error;
    event.exceptions.append(CrashException{thrown.typeName, thrown.message, std::nullopt,
                                           std::nullopt, std::nullopt, std::nullopt});
    event.thrown = thrown;
    return captureEvent(std::move(event));
}

QCoro::Task<CrashSendOutcome> CrashReportingClient::captureMessage(QString message,
                                                                   CrashLevel level)
{
    CrashEvent event;
    event.level = level;
    event.message = CrashMessage{std::move(message), std::nullopt, {}};
    return captureEvent(std::move(event));
}

QCoro::Task<CrashSendOutcome>
CrashReportingClient::captureMessage(QString message, CrashLevel level, CrashScope scope)
{
    CrashEvent event;
    event.level = level;
    event.message = CrashMessage{std::move(message), std::nullopt, {}};
    event.tags = std::move(scope.tags);
    event.contexts = std::move(scope.contexts);
    return captureEvent(std::move(event));
}

void CrashReportingClient::reportMessage(QString message, CrashLevel level, CrashScope scope)
{
    // Left running: the outcome is not awaited.
    captureMessage(std::move(message), level, std::move(scope));
}

void CrashReportingClient::reportException(std::exception_ptr error, CrashScope scope)
{
    CrashEvent event;
    event.tags = std::move(scope.tags);
    event.contexts = std::move(scope.contexts);
    // Left running: the outcome is not awaited.
    captureException(std::move(error), std::move(event));
}

QCoro::Task<CrashSendOutcome> CrashReportingClient::captureLog(StructuredLogRecord record)
{
    if (!m_dsn)
        co_return CrashSendOutcome::notConfigured;
    std::optional<StructuredLogRecord> kept =
        m_options.beforeSendLog ? m_options.beforeSendLog(std::move(record)) : std::move(record);
    if (!kept)
        co_return CrashSendOutcome::dropped;
    json::Object attributes;
    for (auto it = kept->attributes.cbegin(); it != kept->attributes.cend(); ++it)
        attributes[json::fromQString(it.key())] = logAttribute(it.key(), it.value());
    json::Object log;
    log["timestamp"] = double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
    log["level"] = json::toValue(logLevelName(kept->level));
    log["body"] = json::toValue(kept->message);
    log["attributes"] = std::move(attributes);
    json::Object items;
    items["items"] = json::Array{json::Value(std::move(log))};
    const QByteArray payload = json::toText(json::Value(std::move(items)));
    json::Object item;
    item["type"] = "log";
    item["item_count"] = 1;
    item["content_type"] = "application/vnd.sentry.items.log+json";
    item["length"] = json::toValue(qint64(payload.size()));
    co_return co_await post(
        envelope(QString(), json::toText(json::Value(std::move(item))), payload));
}

QCoro::Task<CrashSendOutcome> CrashReportingClient::post(QByteArray body)
{
    const LifetimeToken alive = m_lifetime.token();
    QNetworkRequest request(m_dsn->envelopeUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth", m_dsn->authHeader(m_options.release));
    request.setTransferTimeout(int(kSendTimeout.count()));
    const QPointer<QNetworkReply> reply = m_network->post(request, body);
    m_inFlight.append(reply);
    co_await qCoro(reply.data(), &QNetworkReply::finished);

    CrashSendOutcome outcome = CrashSendOutcome::failed;
    if (reply) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            outcome = CrashSendOutcome::sent;
        } else {
            logNotSent(status, reply->errorString());
        }
        reply->deleteLater();
    }
    if (alive)
        m_inFlight.removeIf(
            [&](const QPointer<QNetworkReply> &entry) { return !entry || entry == reply; });
    co_return outcome;
}

bool CrashReportingClient::shouldSampleTrace() const
{
    return m_options.tracesSampleRate > 0 && m_random && m_random() < m_options.tracesSampleRate;
}

PersistedStateDiagnostics::Reporter CrashReportingClient::persistedStateReporter()
{
    return [this, alive = m_lifetime.token()](PersistedStateMetrics metrics) {
        return reportMetrics(this, alive, std::move(metrics));
    };
}

void CrashReportingClient::holdNativeCrashReports(QList<NativeCrashReport> reports)
{
    m_heldReports.append(std::move(reports));
}

QCoro::Task<void> CrashReportingClient::reportingEnabled()
{
    const LifetimeToken alive = m_lifetime.token();
    const QList<NativeCrashReport> reports = std::exchange(m_heldReports, {});
    for (const NativeCrashReport &report : reports) {
        co_await captureEvent(eventFromNativeCrash(report));
        if (!alive)
            co_return;
    }
}

CrashEvent CrashReportingClient::eventFromNativeCrash(const NativeCrashReport &report)
{
    CrashEvent event;
    event.level = CrashLevel::fatal;
    event.timestamp = report.crashedAt;
    if (!report.release.isEmpty())
        event.release = report.release;
    CrashException exception;
    exception.type = report.name;
    exception.value =
        QStringLiteral("Fatal native crash %1 (%2)").arg(report.name).arg(report.code);
    if (report.faultAddress)
        exception.value += QStringLiteral(" at ") + *report.faultAddress;
    json::Object mechanism;
    mechanism["type"] = "signalhandler";
    mechanism["handled"] = false;
    exception.mechanism = std::move(mechanism);
    if (!report.returnAddresses.isEmpty()) {
        CrashStackTrace trace;
        // The report lists the crashing code first; the event wants the oldest call first.
        for (auto it = report.returnAddresses.crbegin(); it != report.returnAddresses.crend();
             ++it) {
            CrashStackFrame frame;
            frame.instructionAddr = *it;
            frame.native = true;
            trace.frames.append(frame);
        }
        exception.stackTrace = std::move(trace);
    }
    event.exceptions.append(std::move(exception));
    return event;
}

} // namespace velmo
