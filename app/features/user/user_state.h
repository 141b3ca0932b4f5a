#pragma once

// The state of the signed-in account's holder (UserCubit): initial, loading, a success with the
// user record and the settings in force, or a failure with a message. It is kept between runs
// in the persisted-state store under "UserCubit" in the JSON form
//     {"runtimeType": "initial"}, {"runtimeType": "loading"},
//     {"user": {...}, "setting": {...} or null, "runtimeType": "success"},
//     {"message": text or null, "runtimeType": "failure"};
// any other tag reads as the error "Invalid union type \"<tag>\"!".

#include "core/json/json.h"
#include "shared/models/user/user.h"
#include "shared/models/user/user_setting.h"

#include <QString>

#include <optional>
#include <variant>

namespace velmo {

struct UserStateInitial
{
    bool operator==(const UserStateInitial &) const = default;
};

struct UserStateLoading
{
    bool operator==(const UserStateLoading &) const = default;
};

struct UserStateSuccess
{
    std::optional<User> user;
    // When published with settings, the same settings as `user.userSetting`.
    std::optional<UserSetting> setting;

    bool operator==(const UserStateSuccess &) const = default;
};

struct UserStateFailure
{
    std::optional<QString> message;

    bool operator==(const UserStateFailure &) const = default;
};

size_t qHash(const UserStateInitial &record, size_t seed = 0) noexcept;
size_t qHash(const UserStateLoading &record, size_t seed = 0) noexcept;
size_t qHash(const UserStateSuccess &record, size_t seed = 0) noexcept;
size_t qHash(const UserStateFailure &record, size_t seed = 0) noexcept;

struct UserState
{
    std::variant<UserStateInitial, UserStateLoading, UserStateSuccess, UserStateFailure> value;

    static UserState initial() { return {UserStateInitial{}}; }
    static UserState loading() { return {UserStateLoading{}}; }
    static UserState success(std::optional<User> user, std::optional<UserSetting> setting)
    {
        return {UserStateSuccess{std::move(user), std::move(setting)}};
    }
    static UserState failure(std::optional<QString> message)
    {
        return {UserStateFailure{std::move(message)}};
    }

    // The success variant, or null.
    const UserStateSuccess *success() const { return std::get_if<UserStateSuccess>(&value); }
    bool isInitial() const { return std::holds_alternative<UserStateInitial>(value); }
    bool isLoading() const { return std::holds_alternative<UserStateLoading>(value); }
    const UserStateFailure *failure() const { return std::get_if<UserStateFailure>(&value); }

    // The user of a success state (UserStateX.user).
    std::optional<User> user() const;

    bool operator==(const UserState &) const = default;

    // Throws json::TypeError for a wrong kind and json::ArgumentError for an unknown tag.
    static UserState fromJson(const json::Value &value);
    json::Object toJson() const;
    // "UserState.initial()", "UserState.success(user: ..., setting: ...)", ...
    QString toString() const;
};

size_t qHash(const UserState &record, size_t seed = 0) noexcept;

// The outcome of a fetch of the user: a fresh record was published, or nothing was.
enum class UserRefreshResult { refreshed, unavailable };

enum class SentenceQuickQuestionSaveResult {
    success,
    duplicate,
    limitReached,
    invalid,
    changed,
    failed
};

} // namespace velmo
