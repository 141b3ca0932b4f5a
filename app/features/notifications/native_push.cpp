#include "features/notifications/native_push.h"

namespace velmo {

QCoro::Task<void> NativePush::deactivate()
{
    co_return;
}

} // namespace velmo
