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

} // namespace velmo
