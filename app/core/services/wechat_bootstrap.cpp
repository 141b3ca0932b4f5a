#include "core/services/wechat_bootstrap.h"

namespace velmo {

QCoro::Task<void> initWechatForBootstrap()
{
    co_return;
}

} // namespace velmo
