#pragma once

// The failure reports of reading web articles ("web_article_client_failed") leave the device
// reduced to what diagnoses them: no error text, no user, no request, no breadcrumbs.

#include "shared/services/crash_reporting/crash_event.h"

#include <optional>

namespace velmo {

// The formatted message of every web article failure report.
inline constexpr char kWebArticleFailureMessage[] = "web_article_client_failed";

// A reduced copy of a web article failure report; none for any other event. The copy keeps the
// identity fields and the fingerprint, the message, the contexts app, device, os, runtimes and
// web_article, the tags feature, stage and transcript_id, each exception's type with the value
// "web_article_client_failed" and its reduced frames (no registers), and the reduced debug
// images.
std::optional<CrashEvent> sanitizeWebArticleFailureEvent(const CrashEvent &event);

} // namespace velmo
