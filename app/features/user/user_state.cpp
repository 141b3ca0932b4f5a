#include "features/user/user_state.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"

namespace velmo {

VELMO_RECORD_HASH(UserStateInitial)
VELMO_RECORD_HASH(UserStateLoading)
VELMO_RECORD_HASH(UserStateSuccess)
VELMO_RECORD_HASH(UserStateFailure)
VELMO_RECORD_HASH(UserState)

std::optional<User> UserState::user() const
{
    if (const UserStateSuccess *state = success())
        return state->user;
    return std::nullopt;
}

UserState UserState::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "UserState");
    const QString tag = in.required<QString>("runtimeType");
    if (tag == QStringLiteral("initial"))
        return initial();
    if (tag == QStringLiteral("loading"))
        return loading();
    if (tag == QStringLiteral("success"))
        return success(in.optional<User>("user"), in.optional<UserSetting>("setting"));
    if (tag == QStringLiteral("failure"))
        return failure(in.optional<QString>("message"));
    throw json::ArgumentError(
        QString(QStringLiteral("Invalid union type \"") + tag + QStringLiteral("\"!"))
            .toStdString());
}

json::Object UserState::toJson() const
{
    json::Object out;
    if (const UserStateSuccess *state = success()) {
        out["user"] = state->user ? json::Value(state->user->toJson()) : json::Value(nullptr);
        out["setting"] =
            state->setting ? json::Value(state->setting->toJson()) : json::Value(nullptr);
        out["runtimeType"] = "success";
    } else if (const UserStateFailure *state = failure()) {
        out["message"] = state->message ? json::toValue(*state->message) : json::Value(nullptr);
        out["runtimeType"] = "failure";
    } else if (isLoading()) {
        out["runtimeType"] = "loading";
    } else {
        out["runtimeType"] = "initial";
    }
    return out;
}

QString UserState::toString() const
{
    if (const UserStateSuccess *state = success())
        return QStringLiteral("UserState.success(user: ") +
               (state->user ? state->user->toString() : QStringLiteral("null")) +
               QStringLiteral(", setting: ") +
               (state->setting ? state->setting->toString() : QStringLiteral("null")) +
               QStringLiteral(")");
    if (const UserStateFailure *state = failure())
        return QStringLiteral("UserState.failure(message: ") +
               state->message.value_or(QStringLiteral("null")) + QStringLiteral(")");
    if (isLoading())
        return QStringLiteral("UserState.loading()");
    return QStringLiteral("UserState.initial()");
}

} // namespace velmo
