#pragma once

// Addresses in log lines never show credentials: the user-info part of a URL
// ("http://user:pass@host:8080/") is replaced by the redaction mask.

#include <QString>

namespace velmo {

// The text with the user-info of its authority masked ("http://<redacted>@host:8080/"); text
// without user-info is returned unchanged. Works on text that is not a valid URL as well.
QString redactUrlUserInfo(const QString &url);

} // namespace velmo
