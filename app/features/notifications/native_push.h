#pragma once

// The native push channel of the daily reminders. On the desktop the reminders never register a
// device, so withdrawing the registration has nothing to do and completes at once; the
// reminders add the channel's calls here.

#include <qcoro/qcorotask.h>

namespace velmo {

class NativePush
{
public:
    virtual ~NativePush() = default;
    // Withdraws this device's push registration.
    virtual QCoro::Task<void> deactivate();
};

} // namespace velmo
