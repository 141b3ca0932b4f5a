#pragma once

// What features hand to the crash-reporting service without waiting for it: breadcrumbs (the
// trail that the next event carries) and messages with their own tags and contexts.
// CrashReportingClient implements it; tests record what reaches it.

#include "core/json/json.h"
#include "core/utils/string_map.h"
#include "shared/services/crash_reporting/crash_event.h"

#include <QString>

#include <exception>
#include <optional>

namespace velmo {

// The tags and contexts one message carries beside the client's own.
struct CrashScope
{
    StringMap tags;
    // Context name to its object, in the order given.
    json::Object contexts;
};

class CrashReporter
{
public:
    virtual ~CrashReporter() = default;

    // Kept for the events that follow; the oldest go beyond the trail's length.
    virtual void addBreadcrumb(CrashBreadcrumb breadcrumb) = 0;
    // Sent without waiting; the outcome is not reported.
    virtual void reportMessage(QString message, CrashLevel level, CrashScope scope) = 0;
    // A captured exception, sent without waiting.
    virtual void reportException(std::exception_ptr error, CrashScope scope) = 0;
    // The signed-in user that later events name; none clears it.
    virtual void setUser(std::optional<CrashUser>) {}
    // A tag and a named context that every later event carries unless it has its own of that
    // name (the client's scope); a later call with the same name replaces the value.
    virtual void setScopeTag(const QString &, const QString &) {}
    virtual void setScopeContext(const QString &, json::Object) {}
};

} // namespace velmo
