#include "shared/repository/user_repository.h"

#include "shared/exception/exception.h"
#include "shared/repository/repository_parse.h"

namespace velmo {

namespace {

QString fetchUserFailure()
{
    return QStringLiteral("Failed to fetch user");
}

} // namespace

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace user_repository_detail {

UserFiles userFiles(const json::Object &data)
{
    const json::Value value(data);
    const json::ObjectReader in(value, "files");
    UserFiles files;
    files.transcripts = in.required<QList<Transcript>>("transcripts");
    files.collections = in.required<QList<Collection>>("collections");
    const json::Value *groups = in.find("contentSourceGroups");
    if (groups && !(groups->is_array() && groups->get_array().empty())) {
        if (!groups->is_array())
            json::throwTypeError("contentSourceGroups", "list", *groups);
        QList<ContentSourceGroupItem> items;
        for (const json::Value &element : groups->get_array())
            items.append(ContentSourceGroupItem::fromJson(element));
        files.contentSourceGroups = std::move(items);
    }
    return files;
}

std::optional<json::Object> objectOrNothing(const json::Value &data)
{
    if (!data.is_object())
        json::throwTypeError("data", "object", data);
    return data.get_object();
}

QList<BaiduNetdiskFsIdItem> fsIdItems(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    return in.valueOr<QList<BaiduNetdiskFsIdItem>>("items", {});
}

} // namespace user_repository_detail

namespace user_detail = user_repository_detail;

QCoro::Task<ApiResult<bool>> UserRepository::sendDeleteAccountVerifyCode() const
{
    return client().post<bool>(path(u"/delete/sms_send_verify_code"), repository_parse::boolean());
}

QCoro::Task<User> UserRepository::fetchUser(QString userId) const
{
    const ApiResult<User> result =
        co_await client().get<User>(path(u"/") + encodePathSegment(userId), parse::record<User>());
    if (const ApiFailure *failure = result.failureValue()) {
        if (failure->reason == ApiFailureReason::networkUnreachable)
            throw NetworkUnreachableException();
        throw PlainException(fetchUserFailure());
    }
    co_return result.data();
}

QCoro::Task<UserSetting> UserRepository::updateSetting(json::Object patch) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(patch));
    const ApiResult<UserSetting> result = co_await client().post<UserSetting>(
        path(u"/update-setting"), parse::record<UserSetting>(), std::move(options));
    if (result.isFailure())
        throw PlainException(fetchUserFailure());
    co_return result.data();
}

QCoro::Task<LearningLanguageLevel> UserRepository::updateLanguageLevel(QString languageCode,
                                                                       qint64 level) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"languageCode", json::toValue(languageCode)}, {"level", level}});
    const auto result = co_await client().post<LearningLanguageLevel>(
        path(u"/update-language-level"), parse::record<LearningLanguageLevel>(),
        std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to update learning level"));
}

QCoro::Task<UserFiles> UserRepository::files() const
{
    const ApiResult<json::Object> result =
        co_await client().get<json::Object>(path(u"/files"), parse::rawObject());
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to fetch files"));
    co_return user_detail::userFiles(result.data());
}

QCoro::Task<std::optional<qint64>> UserRepository::fetchStarterEpisode() const
{
    const auto result = co_await client().get<std::optional<json::Object>>(
        path(u"/starter-episode"), &user_detail::objectOrNothing);
    if (result.isFailure() || !result.data())
        co_return std::nullopt;
    const json::Value data(*result.data());
    co_return json::ObjectReader(data, "data").optional<qint64>("episodeId");
}

QCoro::Task<User> UserRepository::updateProfile(std::optional<QString> avatar,
                                                std::optional<QString> nickname) const
{
    json::Object body;
    if (nickname)
        body["nickname"] = json::toValue(*nickname);
    if (avatar)
        body["avatar"] = json::toValue(*avatar);
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    const auto result = co_await client().post<User>(path(u"/update-profile"),
                                                     parse::record<User>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to update profile"));
}

QCoro::Task<ApiResult<User>>
UserRepository::deleteAccount(std::optional<QString> deletionCode) const
{
    PostOptions options;
    if (deletionCode)
        options.headers.append("x-account-deletion-code", deletionCode->toUtf8());
    return client().post<User>(path(u"/delete"), parse::record<User>(), std::move(options));
}

QCoro::Task<QList<BaiduNetdiskFsIdItem>> UserRepository::getBaiduNetdiskFsIds() const
{
    const auto result = co_await client().get<QList<BaiduNetdiskFsIdItem>>(
        path(u"/baidu-netdisk-fs-ids"), &user_detail::fsIdItems);
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get baidu netdisk fs ids"));
}

} // namespace velmo
