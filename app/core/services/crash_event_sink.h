#pragma once

// Where lower layers hand a crash-report event without waiting for it: a message, its level
// ("info", "warning", ...), its tags and the error it is about. The application root connects it
// to the crash reporter; tests record what reaches it.

#include "core/utils/string_map.h"

#include <QString>

#include <exception>

namespace velmo {

struct CrashEventReport
{
    QString message;
    // A crash-report level by its wire name.
    QString level;
    StringMap tags;
    std::exception_ptr error;
};

class CrashEventSink
{
public:
    virtual ~CrashEventSink() = default;
    // Sent without waiting; never throws.
    virtual void reportCrashEvent(CrashEventReport report) = 0;
};

} // namespace velmo
