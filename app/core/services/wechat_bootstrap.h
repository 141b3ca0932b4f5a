#pragma once

// The messaging SDK's pre-initialisation, which start-up runs once privacy consent is stored.

#include <qcoro/qcorotask.h>

namespace velmo {

// Completes at once: the SDK needs no pre-initialisation on the desktop.
QCoro::Task<void> initWechatForBootstrap();

} // namespace velmo
