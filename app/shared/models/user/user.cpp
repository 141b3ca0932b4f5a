#include "shared/models/user/user.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

Account Account::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Account");
    Account account;
    account.id = in.required<QString>("id");
    account.accountId = in.required<QString>("accountId");
    account.providerId = in.required<QString>("providerId");
    return account;
}

json::Object Account::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id).set("accountId", accountId).set("providerId", providerId);
    return out.take();
}

QString Account::toString() const
{
    return RecordText("Account")
        .field("id", id)
        .field("accountId", accountId)
        .field("providerId", providerId)
        .take();
}

LearningLanguageLevel LearningLanguageLevel::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LearningLanguageLevel");
    LearningLanguageLevel level;
    level.languageCode = in.required<QString>("languageCode");
    level.level = in.required<qint64>("level");
    return level;
}

json::Object LearningLanguageLevel::toJson() const
{
    json::ObjectWriter out;
    out.set("languageCode", languageCode).set("level", level);
    return out.take();
}

QString LearningLanguageLevel::toString() const
{
    return RecordText("LearningLanguageLevel")
        .field("languageCode", languageCode)
        .field("level", level)
        .take();
}

User User::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "User");
    User user;
    user.id = in.required<QString>("id");
    user.name = in.required<QString>("name");
    user.nickname = in.optional<QString>("nickname");
    user.showVideoWatermark = in.valueOr<bool>("showVideoWatermark", true);
    user.accounts = in.optional<QList<Account>>("accounts");
    user.userSetting = in.optional<UserSetting>("userSetting");
    user.avatar = in.optional<QString>("avatar");
    user.mobile = in.optional<QString>("mobile");
    user.email = in.optional<QString>("email");
    user.applyDeleteAt = in.optional<DateTime>("applyDeleteAt");
    user.learningLanguageLevels =
        in.optional<QList<LearningLanguageLevel>>("learningLanguageLevels");
    return user;
}

json::Object User::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("name", name)
        .set("nickname", nickname)
        .set("showVideoWatermark", showVideoWatermark)
        .set("accounts", accounts)
        .set("userSetting", userSetting)
        .set("avatar", avatar)
        .set("mobile", mobile)
        .set("email", email)
        .set("applyDeleteAt", applyDeleteAt)
        .set("learningLanguageLevels", learningLanguageLevels);
    return out.take();
}

QString User::toString() const
{
    return RecordText("User")
        .field("id", id)
        .field("name", name)
        .field("nickname", nickname)
        .field("showVideoWatermark", showVideoWatermark)
        .field("accounts", accounts)
        .field("userSetting", userSetting)
        .field("avatar", avatar)
        .field("mobile", mobile)
        .field("email", email)
        .field("applyDeleteAt", applyDeleteAt)
        .field("learningLanguageLevels", learningLanguageLevels)
        .take();
}

UserException::UserException(const QString &message)
    : std::runtime_error(QString(QStringLiteral("UserException: ") + message).toStdString())
    , m_message(message)
{}

QString UserException::toString() const
{
    return QStringLiteral("UserException: ") + m_message;
}

VELMO_RECORD_HASH(Account)
VELMO_RECORD_HASH(LearningLanguageLevel)
VELMO_RECORD_HASH(User)

} // namespace velmo
