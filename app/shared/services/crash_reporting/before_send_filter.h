#pragma once

// The before-send filter of the crash-reporting client: nothing is sent before the user agreed
// to crash reporting, the feature reports go out in their reduced form, and failures that are
// expected or harmless (cancellations, time-outs, HTTP errors, socket and handshake errors,
// known layout and toolkit errors) are dropped. Whatever passes is scrubbed of credentials
// before it leaves the process (scrubbedForSending).

#include "shared/services/crash_reporting/crash_event.h"

#include <functional>
#include <optional>

namespace velmo {

// The text the filter's rules read: the text form of the thrown object when there is one; else
// the formatted message; else every exception as its type and value joined by a blank, all
// joined by a blank; else "".
QString crashMessageText(const CrashEvent &event);

// Whether some frame of some exception's stack trace passes the test, which is given the frame's
// file name and function ("" for absent ones).
bool hasCrashFrame(
    const CrashEvent &event,
    const std::function<bool(const QString &fileName, const QString &function)> &test);

// The event to send (the event itself, or a feature's reduced copy of it), or none to drop it.
// `enabled` is the crash-report switch at the time of the call. `contentDeliveryHost` is the
// host of the content-delivery address, under which failing word-audio files are expected
// ("" when there is none). Pure: the same arguments give the same answer.
std::optional<CrashEvent> beforeSend(CrashEvent event, bool enabled,
                                     const QString &contentDeliveryHost = {});

// The event as it may leave the process: the request's Cookie, Authorization and Set-Cookie
// headers (any letter case) and its cookies removed, the values of its query (in the query
// string and the address) dropped with the names kept, the user part of its address masked,
// and every value under a credential-like name (isSensitiveName) in the request's other headers
// and data, the contexts, the extra data, the tags and the breadcrumbs' data masked.
CrashEvent scrubbedForSending(CrashEvent event);

} // namespace velmo
