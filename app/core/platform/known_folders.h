#pragma once

// The system's folders for per-user data. Each lookup throws std::runtime_error when the system
// cannot name the folder.

#include <QString>

namespace velmo::platform {

// The per-user local application data folder (Windows: the known folder LocalAppData). May be
// empty when the system reports no path.
QString localAppDataFolder();
// The user's documents folder (Windows: the known folder Documents).
QString documentsFolder();
// The per-user folder of the application's support files: the roaming application data folder
// joined with the maker and product folders.
QString applicationSupportFolder();
// The system's temporary folder.
QString temporaryFolder();

} // namespace velmo::platform
