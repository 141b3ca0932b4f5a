#include "shared/repository/auth_repository.h"

#include "shared/repository/repository_parse.h"

namespace velmo {

QCoro::Task<ApiResult<bool>> AuthRepository::sendUnbindMobileVerifyCode() const
{
    return client().post<bool>(path(u"/unbind/mobile/sms_send_verify_code"),
                               repository_parse::boolean());
}

} // namespace velmo
