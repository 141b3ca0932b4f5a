#include "main_production.h"

#include "bootstrap.h"
#include "bootstrap_log.h"
#include "core/config/environment.h"
#include "core/logging/log.h"

#include "velmo_engine/app_context.h"

#include <optional>

namespace velmo {

QString environmentFilePath(const QString &assetsDir)
{
    return assetsDir + QStringLiteral("/.env");
}

bool mainProduction(engine::AppContext &context)
{
    std::optional<Environment> environment;
    try {
        environment = Environment::load(environmentFilePath(context.assetsDir()));
    } catch (const EnvironmentError &error) {
        // Nothing starts without the environment: no crash reporting, no screen.
        qCCritical(lcBootstrap).noquote() << "Cannot start Velmorakinto:" << error.what();
        return false;
    }
    bootstrap(context, std::move(*environment));
    return true;
}

} // namespace velmo

#if defined(_WIN32)
#  define VELMO_APP_EXPORT __declspec(dllexport)
#else
#  define VELMO_APP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VELMO_APP_EXPORT void velmoAppMain(velmo::engine::AppContext *context)
{
    velmo::mainProduction(*context);
}
