#pragma once

// The signed-in user as the server describes it: identity and profile, the linked sign-in
// accounts, the settings, the level in each learning language and the watermark preference.
// Read from the user and sign-in answers and from the user state holder's stored state, which
// writes the same form.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"
#include "shared/models/user/user_setting.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace velmo {

// One sign-in account linked to the user.
struct Account
{
    QString id;
    // The user's id at the sign-in provider.
    QString accountId;
    // "google", "apple", "wechat", ...
    QString providerId;

    bool operator==(const Account &) const = default;
    static Account fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Account &record, size_t seed = 0) noexcept;

// The user's level in one learning language.
struct LearningLanguageLevel
{
    QString languageCode;
    // 0 newbie, 1 beginner, 2 intermediate, 3 advanced.
    qint64 level = 0;

    bool operator==(const LearningLanguageLevel &) const = default;
    static LearningLanguageLevel fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LearningLanguageLevel &record, size_t seed = 0) noexcept;

struct User
{
    QString id;
    // The account name; shown where `nickname` is missing or blank.
    QString name;
    std::optional<QString> nickname;
    // Whether the player shows the application's name over the video.
    bool showVideoWatermark = true;
    // Absent and empty differ.
    std::optional<QList<Account>> accounts;
    std::optional<UserSetting> userSetting;
    std::optional<QString> avatar;
    std::optional<QString> mobile;
    std::optional<QString> email;
    // When the user asked for the account to be deleted; absent when no deletion is pending.
    std::optional<DateTime> applyDeleteAt;
    std::optional<QList<LearningLanguageLevel>> learningLanguageLevels;

    bool operator==(const User &) const = default;
    static User fromJson(const json::Value &value);
    // All eleven keys, nulls written.
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const User &record, size_t seed = 0) noexcept;

// A failure of the user state holder, with a message of its own.
class UserException : public std::runtime_error
{
public:
    explicit UserException(const QString &message);

    const QString &message() const { return m_message; }
    // "UserException: " and the message.
    QString toString() const;

private:
    QString m_message;
};

} // namespace velmo
