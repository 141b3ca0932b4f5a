#pragma once

// The server's user area under the prefix "/user": the user record, the user's settings and
// account deletion.

#include "core/api_client/repository_frame.h"
#include "shared/models/user/user.h"
#include "shared/models/user/user_setting.h"

#include <qcoro/qcorotask.h>

namespace velmo {

class UserRepository : public Repository
{
public:
    explicit UserRepository(ApiClient &client, QString prefix = QStringLiteral("/user"))
        : Repository(std::move(prefix), client)
    {}

    // POST <prefix>/delete/sms_send_verify_code without a body: the result itself, its data
    // whether the code was sent.
    QCoro::Task<ApiResult<bool>> sendDeleteAccountVerifyCode() const;
    // GET <prefix>/ followed by the user id as one path segment. Throws
    // NetworkUnreachableException when the server cannot be reached, and PlainException "Failed
    // to fetch user" for any other failure, a success without data included.
    QCoro::Task<User> fetchUser(QString userId) const;
    // POST <prefix>/update-setting with the patch (setting key to value) as the body: the
    // settings as the server now holds them. Throws "Failed to fetch user" for every failure.
    QCoro::Task<UserSetting> updateSetting(json::Object patch) const;
};

} // namespace velmo
