#pragma once

// Temporary object-storage credentials per purpose: cached while they have more than five minutes
// left by the server-corrected clock, fetched from the server otherwise (GET /oss/sts, or
// /oss/sts-scoped?purpose=... for a scoped purpose), one fetch per purpose shared by every waiter.
// Sign-out resets both tables; a fetch still running then fails.

#include "core/async/lifetime_guard.h"
#include "shared/models/oss/sts_token.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velmo {

class ApiClient;
class ServerClock;

enum class StsPurpose { legacy, bookBackup, cloudSyncMedia, localTtsCache, pdfAiImport };

// The value sent as `purpose`: none for legacy, "book_backup", "cloud_sync_media",
// "local_tts_cache", "pdf_ai_import".
std::optional<QString> stsPurposeValue(StsPurpose purpose);

class StsTokenStateError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

class StsTokenManager
{
public:
    StsTokenManager(ApiClient &client, const ServerClock &serverClock);
    ~StsTokenManager();

    QCoro::Task<StsToken> ensureValid(StsPurpose purpose = StsPurpose::legacy);
    // Forgets every purpose's credentials and fetches in flight; a running fetch then fails with
    // "OSS credentials invalidated during sign-out".
    void reset();

private:
    struct Flight;

    QCoro::Task<StsToken> fetch(StsPurpose purpose, std::shared_ptr<Flight> flight);

    ApiClient &m_client;
    const ServerClock &m_serverClock;
    QHash<int, StsToken> m_cache;
    QHash<int, std::shared_ptr<Flight>> m_inFlight;
    LifetimeGuard m_lifetime;
};

// An object key under the credentials' prefix: prefix, "/", and the caller's relative key.
class StsTokenObjectKey
{
public:
    static QString buildKey(const StsToken &token, const QString &relativeKey)
    {
        return token.prefix + QLatin1Char('/') + relativeKey;
    }
};

} // namespace velmo
