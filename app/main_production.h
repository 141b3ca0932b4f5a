#pragma once

#include <QString>

namespace velmo::engine {
class AppContext;
}

namespace velmo {

// The application's entry: loads the environment file, then hands over to bootstrap().
// Returns false, after logging why, when the environment file cannot be loaded.
bool mainProduction(engine::AppContext &context);

// The environment file inside the asset folder.
QString environmentFilePath(const QString &assetsDir);

} // namespace velmo
