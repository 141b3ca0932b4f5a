#pragma once

// Diagnostics never show secrets: values under names that look like credentials are replaced
// by a mask in log lines and in the records' text forms.

#include <QString>
#include <QStringView>

namespace velmo {

// True when the name, in any letter case, contains authorization, cookie, token, secret,
// password or bearer.
bool isSensitiveName(QStringView name);
// The text that stands in for a hidden value.
QString redactedValue();

} // namespace velmo
