#pragma once

// Root certificates the application brings along, trusted by every TLS connection of the
// process besides the system's own roots (older systems lack them).

#include <QStringList>

namespace velmo {

// The certificate assets, relative to the asset folder, in the order they are installed.
QStringList bundledTrustedRootAssets();

// Adds each bundled root found under `assetsDir` to the process's default TLS configuration and
// logs "Trusted root installed: <asset>" under "bootstrap"; an asset that is missing or holds no
// certificate is logged as "Trusted root skipped (<asset>): <error>" and the next one follows.
// The system's roots stay trusted.
void installBundledTrustedRoots(const QString &assetsDir);

} // namespace velmo
