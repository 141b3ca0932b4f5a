#pragma once

// The failure reports of the Baidu Netdisk import ("baidu_netdisk_initialization_failed", with
// the tags stage, error_kind, api_reason and http_status) leave the device rebuilt from a fixed
// allow-list of fields and values.

#include "shared/services/crash_reporting/crash_event.h"

#include <optional>

namespace velmo {

// The formatted message of every drive failure report.
inline constexpr char kBaiduNetdiskFailureMessage[] = "baidu_netdisk_initialization_failed";

// A new event for a drive failure report; none for any other event. The copy keeps the
// identity fields, the message, the tags feature = "baidu_netdisk" and the known values of
// stage, error_kind and api_reason and an http_status from 100 to 599, the contexts app,
// device, os and runtimes, the user's id, a fingerprint of the message and the tag values, each
// exception as "BaiduNetdiskFailure" with reduced frames and an empty register map, and the
// reduced debug images. Everything else is left out.
std::optional<CrashEvent> sanitizeBaiduNetdiskFailureEvent(const CrashEvent &event);

} // namespace velmo
