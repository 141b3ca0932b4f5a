#include "bootstrap.h"

#include "app_root.h"
#include "bootstrap_log.h"
#include "core/logging/log.h"
#include "features/app/placeholder_page.h"
#include "features/app_config/app_config.h"

#include "velmo_engine/app_context.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <memory>

namespace velmo {

namespace {

QCoro::Task<void> runBootstrap(engine::AppContext &context, Environment environment)
{
    std::shared_ptr<AppRoot> root = std::make_shared<AppRoot>(std::move(environment));
    qCInfo(lcBootstrap).noquote() << logEvent(QStringLiteral("bootstrap_start"));
    // The engine owns the root: its release (the window is gone, the host ends the process next)
    // lets go of it, and with it the context; the stores are written out as the root goes.
    auto contextAlive = std::make_shared<bool>(true);
    context.addShutdownHook([owner = root, contextAlive]() mutable {
        *contextAlive = false;
        owner.reset();
    });

    try {
        co_await AppRoot::start(std::move(root), &LocalStores::open,
                                ApiClientSettings::fromConstants());
    } catch (const std::exception &error) {
        qCCritical(lcBootstrap).noquote()
            << QStringLiteral("bootstrap fatal init error: ") + QString::fromUtf8(error.what());
    }
    if (!*contextAlive)
        co_return;
    // Every scroll area of the application scrolls the application's way.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(
            new ScrollBehaviorInstaller(AppConfig::scrollBehavior(), application));
    context.runApp(new PlaceholderPage);
}

} // namespace

void bootstrap(engine::AppContext &context, Environment environment)
{
    runBootstrap(context, std::move(environment));
}

} // namespace velmo
