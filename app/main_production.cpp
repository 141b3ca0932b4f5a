#include "main_production.h"

#include "bootstrap.h"
#include "bootstrap_log.h"
#include "core/config/environment.h"
#include "core/logging/log.h"
#include "engine_method_channel.h"

#include "velmo_engine/app_context.h"

#include <memory>
#include <optional>

namespace velmo {

namespace {

// Start-up's view of the engine's context.
class EngineBootstrapHost final : public BootstrapHost
{
public:
    explicit EngineBootstrapHost(engine::AppContext &context)
        : m_context(context)
    {}

    QString assetsDir() const override { return m_context.assetsDir(); }
    QWidget *view() const override { return m_context.view(); }
    void runApp(QWidget *root) override { m_context.runApp(root); }
    void addShutdownHook(std::function<void()> hook) override
    {
        m_context.addShutdownHook(std::move(hook));
    }

private:
    engine::AppContext &m_context;
};

void logStartWithoutScreen(const std::exception &error)
{
    // A step before the guarded ones failed (the window): start-up ends without a screen.
    qCCritical(lcBootstrap).noquote()
        << QStringLiteral("start-up ended without a screen: ") + QString::fromUtf8(error.what());
}

QCoro::Task<void> runBootstrap(std::unique_ptr<EngineBootstrapHost> host, Environment environment,
                               engine::BinaryMessenger *messenger)
{
    try {
        BootstrapPlatform platform = BootstrapPlatform::system();
        if (messenger)
            platform.methodChannels = [messenger](const QString &name) {
                return std::unique_ptr<PlatformMethodChannel>(
                    std::make_unique<EngineMethodChannel>(messenger, name));
            };
        co_await bootstrap(*host, std::move(environment), &buildRootScreen, std::move(platform));
    } catch (const std::exception &error) {
        logStartWithoutScreen(error);
    }
}

} // namespace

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
    // The context lives as long as the engine, which outlives start-up.
    runBootstrap(std::make_unique<EngineBootstrapHost>(context), std::move(*environment),
                 context.messenger());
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
