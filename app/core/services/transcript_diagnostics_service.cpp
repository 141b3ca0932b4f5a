#include "core/services/transcript_diagnostics_service.h"

#include "core/api_client/api_client.h"
#include "core/api_client/api_exceptions.h"
#include "core/services/oss_error_diagnostics.h"
#include "core/time/clock.h"
#include "core/time/date_time.h"
#include "core/time/server_clock.h"
#include "shared/storage/preferences_store.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velmo {

namespace diagnostics_detail {

constexpr int kMaxStages = 40;
constexpr int kMaxSteps = 64;
constexpr int kMaxRestored = 40;
constexpr int kMaxPerKind = 20;
constexpr qsizetype kMaxDetail = 2000;
constexpr qint64 kMaxAgeMs = 30LL * 24 * 60 * 60 * 1000;

QString text(const json::Object &object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->value().is_string())
        return QString();
    return json::toQString(found->value().get_string());
}

qint64 integer(const json::Object &object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return 0;
    if (found->value().is_int64())
        return found->value().get_int64();
    if (found->value().is_uint64())
        return qint64(found->value().get_uint64());
    if (found->value().is_double())
        return qint64(found->value().get_double());
    return 0;
}

bool isActive(const json::Object &snapshot)
{
    return text(snapshot, "status") == QLatin1String("active");
}

QString kindOf(const json::Object &snapshot)
{
    const QString kind = text(snapshot, "kind");
    return kind.isEmpty() ? QStringLiteral("transcript") : kind;
}

QDateTime startedAt(const json::Object &snapshot)
{
    try {
        const QDateTime time = DateTime::parse(text(snapshot, "startedAt")).toQDateTime();
        if (time.isValid())
            return time;
    } catch (...) {
    }
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MessageException &message) {
        return message.toString();
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void endLastStage(json::Object &snapshot, const QString &now)
{
    auto stages = snapshot.find("stages");
    if (stages == snapshot.end() || !stages->value().is_array())
        return;
    json::Array &list = stages->value().get_array();
    if (!list.empty() && list.back().is_object())
        list.back().get_object()["endedAt"] = json::fromQString(now);
}

RequestBody body(const json::Object &snapshot)
{
    return RequestBody::fromJson(json::Value(snapshot));
}

} // namespace diagnostics_detail

namespace detail = diagnostics_detail;

// --- DiagnosticAttempt ---------------------------------------------------------------------

DiagnosticAttempt::DiagnosticAttempt(PersistedTranscriptDiagnostics &owner,
                                     std::shared_ptr<json::Object> snapshot, Clock &clock)
    : m_owner(&owner)
    , m_ownerAlive(owner.m_lifetime.token())
    , m_snapshot(std::move(snapshot))
{
    m_heartbeat = clock.schedulePeriodic(std::chrono::seconds(30), [this] {
        if (isActive())
            changed();
    });
    // The device step: this platform has no OS version or model to add.
    changed();
}

DiagnosticAttempt::~DiagnosticAttempt()
{
    if (m_heartbeat)
        m_heartbeat->cancel();
}

QString DiagnosticAttempt::id() const
{
    return detail::text(*m_snapshot, "attemptId");
}

bool DiagnosticAttempt::isActive() const
{
    return detail::isActive(*m_snapshot);
}

void DiagnosticAttempt::changed()
{
    if (m_ownerAlive)
        m_owner->markChanged(m_snapshot);
}

void DiagnosticAttempt::phase(const QString &name, const std::optional<QString> &errorDetail)
{
    if (!isActive() || !m_ownerAlive)
        return;
    json::Object &snapshot = *m_snapshot;
    if (detail::text(snapshot, "phase") != name) {
        const QString now = m_owner->now();
        detail::endLastStage(snapshot, now);
        json::Array &stages = snapshot["stages"].is_array() ? snapshot["stages"].get_array()
                                                            : snapshot["stages"].emplace_array();
        if (stages.size() < std::size_t(detail::kMaxStages))
            stages.push_back(json::Object{{"phase", json::fromQString(name)},
                                          {"startedAt", json::fromQString(now)}});
        snapshot["phase"] = json::fromQString(name);
        snapshot.erase("progress");
    }
    if (errorDetail)
        snapshot["errorDetail"] =
            json::fromQString(PersistedTranscriptDiagnostics::sanitize(*errorDetail));
    changed();
}

void DiagnosticAttempt::progress(double ratio)
{
    if (!isActive() || !std::isfinite(ratio))
        return;
    (*m_snapshot)["progress"] = std::clamp(ratio, 0.0, 1.0);
}

void DiagnosticAttempt::mediaInfo(const json::Object &facts)
{
    if (!isActive())
        return;
    json::Value &metadata = (*m_snapshot)["metadata"];
    if (!metadata.is_object())
        metadata.emplace_object();
    for (const auto &entry : facts)
        metadata.get_object()[entry.key()] = entry.value();
    changed();
}

void DiagnosticAttempt::detail(std::exception_ptr error)
{
    if (!isActive() || !m_ownerAlive || !error)
        return;
    m_owner->recordError(*m_snapshot, error, false);
    changed();
}

void DiagnosticAttempt::file(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;
    json::Value &metadata = (*m_snapshot)["metadata"];
    if (!metadata.is_object())
        metadata.emplace_object();
    metadata.get_object()["bytes"] = info.size();
    changed();
}

void DiagnosticAttempt::downloadSnapshot(const json::Object &summary, const json::Array &steps)
{
    if (!isActive())
        return;
    json::Array kept;
    for (std::size_t i = 0; i < steps.size() && i < std::size_t(detail::kMaxSteps); ++i)
        kept.push_back(steps[i]);
    (*m_snapshot)["download"] = json::Object{{"summary", summary}, {"steps", std::move(kept)}};
    changed();
}

void DiagnosticAttempt::finish(const QString &status, std::exception_ptr error,
                               const std::optional<QString> &errorCode)
{
    if (!isActive() || !m_ownerAlive)
        return;
    if (m_heartbeat)
        m_heartbeat->cancel();
    json::Object &snapshot = *m_snapshot;
    snapshot["status"] = json::fromQString(status);
    if (errorCode)
        snapshot["errorCode"] = json::fromQString(*errorCode);
    if (error)
        m_owner->recordError(snapshot, error, true);
    detail::endLastStage(snapshot, m_owner->now());
    changed();
}

// --- PersistedTranscriptDiagnostics --------------------------------------------------------

PersistedTranscriptDiagnostics::PersistedTranscriptDiagnostics(Environment environment)
    : m_environment(std::move(environment))
{}

PersistedTranscriptDiagnostics::~PersistedTranscriptDiagnostics()
{
    // The sends that the cancellation resumes find their owner gone.
    m_lifetime.release();
    m_sendToken.cancel(QStringLiteral("diagnostics closed"));
}

QString PersistedTranscriptDiagnostics::now() const
{
    return DateTime::fromQDateTime(m_environment.serverClock->now().toUTC()).toIso8601String();
}

json::Object PersistedTranscriptDiagnostics::metadata(const QString &mediaType,
                                                      const QString &source,
                                                      const std::optional<QString> &sourceId,
                                                      double durationSeconds) const
{
    static const QRegularExpression validSourceId(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    json::Object result;
    result["appVersion"] = json::fromQString(m_environment.appVersion);
    result["platform"] = "windows";
    result["osVersion"] = "";
    result["model"] = "";
    result["source"] = json::fromQString(source);
    result["mediaType"] = json::fromQString(mediaType);
    result["duration"] =
        std::isfinite(durationSeconds) ? std::clamp(durationSeconds, 0.0, 86400.0) : 0.0;
    if (sourceId && validSourceId.match(*sourceId).hasMatch())
        result["sourceId"] = json::fromQString(*sourceId);
    return result;
}

QString PersistedTranscriptDiagnostics::sanitize(QString text)
{
    static const QRegularExpression sensitive(
        QStringLiteral("authorization|cookie|token|secret|password|bearer"),
        QRegularExpression::CaseInsensitiveOption);
    text.remove(QChar(u'\0'));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.contains(QLatin1Char('/')) || line.contains(QLatin1Char('\\')) ||
            sensitive.match(line).hasMatch())
            line = QStringLiteral("[redacted]");
    }
    const QString joined = lines.join(QLatin1Char('\n'));
    return joined.size() > detail::kMaxDetail ? joined.right(detail::kMaxDetail) : joined;
}

void PersistedTranscriptDiagnostics::recordError(json::Object &snapshot, std::exception_ptr error,
                                                 bool replace) const
{
    if (const std::optional<json::Object> oss = ossErrorDiagnostics(error, m_environment.oss)) {
        snapshot["oss"] = *oss;
        snapshot["errorDetail"] = "OSS request failed";
        return;
    }
    if (!replace && snapshot.contains("errorDetail"))
        return;
    snapshot["errorDetail"] = json::fromQString(sanitize(detail::errorText(error)));
}

std::unique_ptr<DiagnosticAttempt>
PersistedTranscriptDiagnostics::begin(json::Object metadata, std::optional<QString> attemptId,
                                      QString initialPhase, std::optional<QString> kind)
{
    if (!m_owner)
        return nullptr;
    const QString id = attemptId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString started = now();
    auto snapshot = std::make_shared<json::Object>();
    json::Object &s = *snapshot;
    s["ownerUserId"] = json::fromQString(*m_owner);
    if (kind)
        s["kind"] = json::fromQString(*kind);
    s["attemptId"] = json::fromQString(id);
    s["sequence"] = 1;
    s["startedAt"] = json::fromQString(started);
    s["updatedAt"] = json::fromQString(started);
    s["status"] = "active";
    s["phase"] = json::fromQString(initialPhase);
    s["metadata"] = std::move(metadata);
    s["stages"] = json::Array{json::Object{{"phase", json::fromQString(initialPhase)},
                                           {"startedAt", json::fromQString(started)}}};
    m_pending.removeIf([&id](const Pending &entry) { return entry.id == id; });
    m_pending.append({id, snapshot});
    enqueue([this] { return restoreAndFlush(); });
    return std::make_unique<DiagnosticAttempt>(*this, snapshot, *m_environment.clock);
}

std::unique_ptr<DiagnosticAttempt> PersistedTranscriptDiagnostics::beginYoutubeDownload(
    const QString &downloadKind, const QString &attemptId, const QString &videoId)
{
    const QString mediaType = downloadKind == QLatin1String("offline_video")
                                  ? QStringLiteral("video")
                                  : QStringLiteral("audio");
    return begin(metadata(mediaType, QStringLiteral("youtube"), videoId, 0), attemptId,
                 QStringLiteral("download"), QStringLiteral("youtube_download"));
}

void PersistedTranscriptDiagnostics::markChanged(const std::shared_ptr<json::Object> &snapshot)
{
    const QString id = detail::text(*snapshot, "attemptId");
    const bool pending = std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Pending &p) {
        return p.id == id && p.snapshot == snapshot;
    });
    if (!pending)
        return;
    (*snapshot)["sequence"] = detail::integer(*snapshot, "sequence") + 1;
    (*snapshot)["updatedAt"] = json::fromQString(now());
    enqueue([this] { return restoreAndFlush(); });
}

void PersistedTranscriptDiagnostics::bindUser(std::optional<QString> userId)
{
    if (userId != m_owner) {
        m_sendToken.cancel(QStringLiteral("diagnostic identity changed"));
        m_sendToken = CancelToken();
        m_owner = std::move(userId);
    }
    enqueue([this] { return restoreAndFlush(); });
}

void PersistedTranscriptDiagnostics::retry()
{
    enqueue([this] { return restoreAndFlush(); });
}

QList<json::Object> PersistedTranscriptDiagnostics::pendingSnapshots() const
{
    QList<json::Object> result;
    for (const Pending &entry : m_pending)
        result.append(*entry.snapshot);
    return result;
}

void PersistedTranscriptDiagnostics::enqueue(std::function<QCoro::Task<>()> operation)
{
    m_queue.push_back(std::move(operation));
    if (!m_queueRunning)
        runQueue();
}

QCoro::Task<> PersistedTranscriptDiagnostics::runQueue()
{
    m_queueRunning = true;
    const LifetimeToken alive = m_lifetime.token();
    while (!m_queue.empty()) {
        std::function<QCoro::Task<>()> operation = std::move(m_queue.front());
        m_queue.pop_front();
        try {
            co_await operation();
        } catch (...) {
            // A failing step does not stop the queue.
        }
        if (!alive)
            co_return;
    }
    m_queueRunning = false;
}

QCoro::Task<> PersistedTranscriptDiagnostics::restoreAndFlush()
{
    restore();
    prune();
    save();
    startSend();
    co_return;
}

void PersistedTranscriptDiagnostics::restore()
{
    if (m_restored)
        return;
    m_restored = true;
    if (!m_environment.preferences)
        return;
    const std::optional<QString> stored =
        m_environment.preferences->getString(QString::fromLatin1(kPreferenceKey));
    if (!stored)
        return;
    json::Value value;
    try {
        value = json::parse(stored->toUtf8());
    } catch (...) {
        return;
    }
    if (!value.is_array())
        return;
    const json::Array &list = value.get_array();
    for (std::size_t i = 0; i < list.size() && i < std::size_t(detail::kMaxRestored); ++i) {
        if (!list[i].is_object())
            continue;
        auto snapshot = std::make_shared<json::Object>(list[i].get_object());
        if (detail::isActive(*snapshot)) {
            (*snapshot)["status"] = "interrupted";
            (*snapshot)["sequence"] = detail::integer(*snapshot, "sequence") + 1;
        }
        const QString id = detail::text(*snapshot, "attemptId");
        const bool known = std::any_of(m_pending.cbegin(), m_pending.cend(),
                                       [&id](const Pending &entry) { return entry.id == id; });
        if (!known)
            m_pending.append({id, snapshot});
    }
}

void PersistedTranscriptDiagnostics::prune()
{
    const QDateTime current = m_environment.serverClock->now();
    m_pending.removeIf([&current](const Pending &entry) {
        return detail::startedAt(*entry.snapshot).msecsTo(current) >= detail::kMaxAgeMs;
    });
    for (const QString &kind : {QStringLiteral("transcript"), QStringLiteral("youtube_download")}) {
        QList<Pending> ofKind;
        for (const Pending &entry : m_pending) {
            if (detail::kindOf(*entry.snapshot) == kind)
                ofKind.append(entry);
        }
        if (ofKind.size() <= detail::kMaxPerKind)
            continue;
        std::stable_sort(ofKind.begin(), ofKind.end(), [](const Pending &a, const Pending &b) {
            return detail::text(*a.snapshot, "startedAt") < detail::text(*b.snapshot, "startedAt");
        });
        const qsizetype drop = ofKind.size() - detail::kMaxPerKind;
        for (qsizetype i = 0; i < drop; ++i) {
            const std::shared_ptr<json::Object> gone = ofKind[i].snapshot;
            m_pending.removeIf([&gone](const Pending &entry) { return entry.snapshot == gone; });
        }
    }
    m_sentSequences.removeIf([this](const QHash<QString, qint64>::iterator &it) {
        return std::none_of(m_pending.cbegin(), m_pending.cend(),
                            [&it](const Pending &entry) { return entry.id == it.key(); });
    });
}

void PersistedTranscriptDiagnostics::save()
{
    if (!m_environment.preferences)
        return;
    json::Array list;
    for (const Pending &entry : m_pending)
        list.push_back(*entry.snapshot);
    try {
        m_environment.preferences->setString(QString::fromLatin1(kPreferenceKey),
                                             QString::fromUtf8(json::toText(list)));
    } catch (...) {
        // A failed save is tried again with the next change.
    }
}

void PersistedTranscriptDiagnostics::startSend()
{
    if (m_sending) {
        m_sendAgain = true;
        return;
    }
    sendLoop();
}

QCoro::Task<> PersistedTranscriptDiagnostics::sendLoop()
{
    m_sending = true;
    const LifetimeToken alive = m_lifetime.token();
    do {
        m_sendAgain = false;
        try {
            co_await sendOnce();
        } catch (...) {
        }
        if (!alive)
            co_return;
    } while (m_sendAgain);
    m_sending = false;
}

void PersistedTranscriptDiagnostics::removePending(const QString &id,
                                                   const std::shared_ptr<json::Object> &snapshot)
{
    m_pending.removeIf(
        [&](const Pending &entry) { return entry.id == id && entry.snapshot == snapshot; });
}

QCoro::Task<> PersistedTranscriptDiagnostics::sendOnce()
{
    if (!m_owner || !m_environment.client)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const QString owner = *m_owner;
    const CancelToken token = m_sendToken;
    const QList<Pending> listed = m_pending;
    for (const Pending &entry : listed) {
        if (detail::text(*entry.snapshot, "ownerUserId") != owner || token.isCancelled())
            continue;
        const qint64 sequence = detail::integer(*entry.snapshot, "sequence");
        const auto sent = m_sentSequences.constFind(entry.id);
        if (sent != m_sentSequences.constEnd() && *sent == sequence)
            continue;
        const json::Object copy = *entry.snapshot;
        const QString path = detail::kindOf(copy) == QLatin1String("youtube_download")
                                 ? QStringLiteral("/transcript/download-diagnostics")
                                 : QStringLiteral("/transcript/diagnostics");
        PostOptions options;
        options.data = detail::body(copy);
        options.receiveTimeout = std::chrono::seconds(5);
        options.cancelToken = token;
        bool accepted = false;
        try {
            const ApiResult<bool> result = co_await m_environment.client->post<bool>(
                path, ApiParse<bool>(&PersistedTranscriptDiagnostics::acceptAnswer), options);
            accepted = result.isSuccess();
        } catch (...) {
            accepted = false;
        }
        if (!alive)
            co_return;
        if (!accepted || token.isCancelled() || m_owner != owner)
            continue;
        m_sentSequences.insert(entry.id, sequence);
        if (detail::integer(*entry.snapshot, "sequence") == sequence &&
            !detail::isActive(*entry.snapshot))
            removePending(entry.id, entry.snapshot);
    }
    enqueue([this]() -> QCoro::Task<> {
        save();
        co_return;
    });
}

bool PersistedTranscriptDiagnostics::acceptAnswer(const json::Value &)
{
    return true;
}

} // namespace velmo
