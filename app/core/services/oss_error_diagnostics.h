#pragma once

// A short, non-identifying record of a failed object-storage request: which kind of request, on
// which kind of object, at which endpoint, and what the HTTP client and the storage service
// reported. No key, path, prefix, credential or message enters it.

#include "core/json/json.h"
#include "core/services/oss_service.h"

#include <exception>
#include <optional>

namespace velmo {

// The record ("operation", "objectKind", "endpoint", then "dioType", "statusCode", "code" and
// "requestId" where known), or none when the error holds no request to one of the bucket's two
// hosts.
std::optional<json::Object> ossErrorDiagnostics(std::exception_ptr error,
                                                const OssSettings &settings);

} // namespace velmo
