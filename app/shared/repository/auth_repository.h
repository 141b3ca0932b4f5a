#pragma once

// The server's sign-in area under the prefix "/auth": sign-in, sign-out, account binding and
// devices.

#include "core/api_client/repository_frame.h"

#include <qcoro/qcorotask.h>

namespace velmo {

class AuthRepository : public Repository
{
public:
    explicit AuthRepository(ApiClient &client, QString prefix = QStringLiteral("/auth"))
        : Repository(std::move(prefix), client)
    {}

    // POST <prefix>/unbind/mobile/sms_send_verify_code without a body: the result itself, its
    // data whether the code was sent (it must be a boolean).
    QCoro::Task<ApiResult<bool>> sendUnbindMobileVerifyCode() const;
};

} // namespace velmo
