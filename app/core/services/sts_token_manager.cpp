#include "core/services/sts_token_manager.h"

#include "core/api_client/api_client.h"
#include "core/async/async_event.h"
#include "core/time/server_clock.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStsTokenManager, "StsTokenManager")

namespace velmo {

namespace sts_detail {

void logFetch(const QString &purpose)
{
    qCInfo(lcStsTokenManager).noquote()
        << QStringLiteral("StsTokenManager: fetching STS token purpose=") + purpose;
}

QString purposeName(StsPurpose purpose)
{
    switch (purpose) {
    case StsPurpose::legacy:
        return QStringLiteral("legacy");
    case StsPurpose::bookBackup:
        return QStringLiteral("bookBackup");
    case StsPurpose::cloudSyncMedia:
        return QStringLiteral("cloudSyncMedia");
    case StsPurpose::localTtsCache:
        return QStringLiteral("localTtsCache");
    case StsPurpose::pdfAiImport:
        return QStringLiteral("pdfAiImport");
    }
    return QString();
}

} // namespace sts_detail

// One fetch that several callers wait for.
struct StsTokenManager::Flight
{
    bool done = false;
    std::optional<StsToken> token;
    std::exception_ptr error;
    AsyncEvent finished;
};

std::optional<QString> stsPurposeValue(StsPurpose purpose)
{
    switch (purpose) {
    case StsPurpose::legacy:
        return std::nullopt;
    case StsPurpose::bookBackup:
        return QStringLiteral("book_backup");
    case StsPurpose::cloudSyncMedia:
        return QStringLiteral("cloud_sync_media");
    case StsPurpose::localTtsCache:
        return QStringLiteral("local_tts_cache");
    case StsPurpose::pdfAiImport:
        return QStringLiteral("pdf_ai_import");
    }
    return std::nullopt;
}

StsTokenManager::StsTokenManager(ApiClient &client, const ServerClock &serverClock)
    : m_client(client)
    , m_serverClock(serverClock)
{}

StsTokenManager::~StsTokenManager() = default;

void StsTokenManager::reset()
{
    m_cache.clear();
    m_inFlight.clear();
}

QCoro::Task<StsToken> StsTokenManager::ensureValid(StsPurpose purpose)
{
    const int key = int(purpose);
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd() && !m_serverClock.needsRecalibration()) {
        const QDateTime expiresSoon = cached->expiration.toQDateTime().addSecs(-300);
        if (!(m_serverClock.now() > expiresSoon)) {
            StsToken token = *cached;
            co_return token;
        }
    }
    std::shared_ptr<Flight> flight = m_inFlight.value(key);
    if (flight) {
        while (!flight->done)
            co_await flight->finished.wait();
        if (flight->error)
            std::rethrow_exception(flight->error);
        // A copy: co_return moves from what it is given, and every waiter reads the same token.
        StsToken shared = *flight->token;
        co_return shared;
    }
    flight = std::make_shared<Flight>();
    m_inFlight.insert(key, flight);
    co_return co_await fetch(purpose, flight);
}

QCoro::Task<StsToken> StsTokenManager::fetch(StsPurpose purpose, std::shared_ptr<Flight> flight)
{
    const int key = int(purpose);
    const LifetimeToken alive = m_lifetime.token();
    sts_detail::logFetch(stsPurposeValue(purpose).value_or(sts_detail::purposeName(purpose)));
    try {
        StsToken token;
        if (const std::optional<QString> value = stsPurposeValue(purpose)) {
            QueryParameters query;
            query["purpose"] = json::fromQString(*value);
            token = co_await m_client.getRaw<StsToken>(QStringLiteral("/oss/sts-scoped"),
                                                       &StsToken::fromJson, query);
        } else {
            token =
                co_await m_client.getRaw<StsToken>(QStringLiteral("/oss/sts"), &StsToken::fromJson);
        }
        alive.throwIfGone();
        if (m_inFlight.value(key) != flight)
            throw StsTokenStateError("OSS credentials invalidated during sign-out");
        m_cache.insert(key, token);
        flight->token = token;
    } catch (...) {
        flight->error = std::current_exception();
    }
    if (alive && m_inFlight.value(key) == flight)
        m_inFlight.remove(key);
    flight->done = true;
    flight->finished.notifyAll();
    if (flight->error)
        std::rethrow_exception(flight->error);
    StsToken shared = *flight->token;
    co_return shared;
}

} // namespace velmo
