#pragma once

// The per-account part of the names of an account's boxes ("learning_outbox_" + segment,
// "downloads_" + segment, ...).

#include <QString>

namespace velmo {

// The account id with every UTF-16 unit outside A-Z, a-z, 0-9, "_" and "-" replaced by "_";
// "guest" for an empty id (nobody signed in).
QString userBoxSegment(const QString &userId);

} // namespace velmo
