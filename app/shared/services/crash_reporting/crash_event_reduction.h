#pragma once

// The pieces the feature sanitizers build their reduced reports from: each keeps only what a
// report needs to be diagnosed, so no path of the user's machine, no message text and no data of
// the user beyond the id leaves the device.

#include "shared/services/crash_reporting/crash_event.h"

#include <initializer_list>
#include <optional>
#include <string_view>

namespace velmo {

// The formatted text of the event's message, when it has one.
std::optional<QString> formattedMessageText(const CrashEvent &event);

// A new event with only the original's event id, timestamp, level, platform, release,
// distribution, environment and SDK description.
CrashEvent crashEventIdentity(const CrashEvent &event);

// The named contexts of the original, those present, in the order named.
json::Object keptContexts(const json::Object &contexts,
                          std::initializer_list<std::string_view> names);

// A user with only the original's id; none when there is no user or no id.
std::optional<CrashUser> userIdOnly(const std::optional<CrashUser> &user);

// A code path without folders: cut at the first "?" or "#", backslashes turned into "/", then
// only the part after the last "/". A library address (a scheme of two or more letters and a
// colon, as "package:velmo/main.cpp" or "qrc:/main.qml") is kept whole after the cut; a file
// address ("file:///C:/...") is a path like any other. Absent stays absent.
std::optional<QString> reducedCodePath(const std::optional<QString> &path);

// A frame with only its function, line, column, in-app and native flags, platform and
// instruction address, and its file name through reducedCodePath.
CrashStackFrame reducedFrame(const CrashStackFrame &frame);

// A trace of the reduced frames in order, with the given registers.
CrashStackTrace reducedStackTrace(const CrashStackTrace &trace, std::optional<StringMap> registers);

// Each image with its type, addresses, debug id, size, UUID, architecture and code id, and its
// debug and code files through reducedCodePath; absent stays absent.
std::optional<QList<CrashDebugImage>>
reducedDebugImages(const std::optional<QList<CrashDebugImage>> &images);

} // namespace velmo
