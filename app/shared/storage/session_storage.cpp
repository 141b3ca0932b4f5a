#include "shared/storage/session_storage.h"

#include "core/async/await_commit.h"
#include "core/async/lifetime_guard.h"
#include "core/json/json_reader.h"
#include "core/logging/log.h"
#include "shared/storage/storage_log.h"

namespace velmo {

namespace {

const QString kSessionKeyText = QLatin1String(SessionStorage::kSessionKey);

// The stored preference as a JSON object, or nothing.
std::optional<json::Object> storedObject(const PreferencesStore &preferences)
{
    const std::optional<QString> text = preferences.getString(kSessionKeyText);
    if (!text)
        return std::nullopt;
    try {
        json::Value value = json::parse(text->toUtf8());
        if (!value.is_object())
            return std::nullopt;
        return std::move(value.get_object());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> storedSessionId(const PreferencesStore &preferences)
{
    const std::optional<json::Object> object = storedObject(preferences);
    if (!object)
        return std::nullopt;
    const json::Value *id = object->if_contains("id");
    if (!id || !id->is_string())
        return std::nullopt;
    return json::toQString(id->get_string());
}

// The preference's text: the session's JSON without its token.
QString preferenceText(const Session &session)
{
    json::Object object = session.toJson();
    object.erase("sessionToken");
    return QString::fromUtf8(json::toText(json::Value(std::move(object))));
}

void logTokenMove(const std::exception *error)
{
    if (!error) {
        qCInfo(lcStorage).noquote()
            << logEvent(QStringLiteral("session_token_moved_to_credential_store"));
        return;
    }
    qCWarning(lcStorage).noquote()
        << logEvent(QStringLiteral("session_token_move_failed"),
                    {{QStringLiteral("error"), QString::fromUtf8(error->what())}});
}

} // namespace

SessionStorage::SessionStorage(PreferencesStore &preferences, SecretStore &secrets,
                               const Clock &clock)
    : m_preferences(preferences)
    , m_secrets(secrets)
    , m_clock(clock)
{}

QString SessionStorage::tokenKey(const QString &sessionId)
{
    return QStringLiteral("session_token:") + sessionId;
}

QCoro::Task<void> SessionStorage::prepare()
{
    // The stores are reached through guarded references only: this view may be gone after a wait.
    const GuardedRef preferences(m_preferences);
    const GuardedRef secrets(m_secrets);
    std::optional<json::Object> object = storedObject(*preferences);
    const std::optional<QString> id = storedSessionId(*preferences);
    if (!object || !id)
        co_return;
    const json::Value *plainToken = object->if_contains("sessionToken");
    if (!plainToken || !plainToken->is_string()) {
        co_await secrets->load(tokenKey(*id));
        co_return;
    }
    try {
        co_await secrets->write(tokenKey(*id), json::toQString(plainToken->get_string()));
        object->erase("sessionToken");
        co_await awaitCommit(preferences->setString(
            kSessionKeyText, QString::fromUtf8(json::toText(json::Value(std::move(*object))))));
        logTokenMove(nullptr);
    } catch (const std::exception &error) {
        // The plain preference stays and keeps the user signed in; a later start tries again.
        logTokenMove(&error);
    }
}

std::optional<Session> SessionStorage::getSession() const
{
    const std::optional<json::Object> object = storedObject(m_preferences);
    if (!object)
        return std::nullopt;
    try {
        const json::Value value(*object);
        const json::ObjectReader in(value, "Session");
        Session session;
        session.id = in.required<QString>("id");
        session.createdAt = in.required<DateTime>("createdAt");
        session.updatedAt = in.required<DateTime>("updatedAt");
        session.expiresAt = in.required<DateTime>("expiresAt");
        session.userId = in.required<QString>("userId");
        if (const std::optional<QString> token = m_secrets.value(tokenKey(session.id)))
            session.sessionToken = *token;
        else if (const std::optional<QString> plain = in.optional<QString>("sessionToken"))
            session.sessionToken = *plain; // not moved yet
        else
            return std::nullopt;
        return session;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool SessionStorage::hasValidSession() const
{
    const std::optional<Session> session = getSession();
    return session && session->expiresAt.isAfter(DateTime::fromQDateTime(m_clock.now()));
}

QCoro::Task<void> SessionStorage::saveSession(Session session)
{
    const GuardedRef preferences(m_preferences);
    const GuardedRef secrets(m_secrets);
    const std::optional<QString> earlierId = storedSessionId(*preferences);
    // The token first: when the credential store refuses it, the error goes to the caller and the
    // earlier session stays whole, its record and its token. The earlier token goes only once
    // the new record is committed.
    co_await secrets->write(tokenKey(session.id), session.sessionToken);
    co_await awaitCommit(preferences->setString(kSessionKeyText, preferenceText(session)));
    if (earlierId && *earlierId != session.id)
        co_await secrets->remove(tokenKey(*earlierId));
}

QCoro::Task<void> SessionStorage::clearSession()
{
    const GuardedRef preferences(m_preferences);
    const GuardedRef secrets(m_secrets);
    const std::optional<QString> id = storedSessionId(*preferences);
    QCoro::Task<void> preference = awaitCommit(preferences->remove(kSessionKeyText));
    if (id)
        co_await secrets->remove(tokenKey(*id));
    co_await std::move(preference);
}

QCoro::Task<bool> SessionStorage::renewExpiresAt(DateTime expiry)
{
    const std::optional<Session> stored = getSession();
    if (!stored || !expiry.isAfter(stored->expiresAt))
        co_return false;
    co_await saveSession(stored->withExpiresAt(expiry));
    co_return true;
}

std::optional<QString> UserStorage::getUserId() const
{
    return m_preferences.getString(QLatin1String(kUserIdKey));
}

QFuture<void> UserStorage::saveUserId(const QString &userId)
{
    return m_preferences.setString(QLatin1String(kUserIdKey), userId);
}

QFuture<void> UserStorage::clearUserId()
{
    return m_preferences.remove(QLatin1String(kUserIdKey));
}

} // namespace velmo
