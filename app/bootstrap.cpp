#include "bootstrap.h"

#include "core/logging/log.h"
#include "bootstrap_log.h"
#include "features/app/placeholder_page.h"
#include "shared/storage/import_source_cache.h"
#include "shared/storage/local_stores.h"
#include "shared/sync/session_api_source.h"
#include "shared/storage/session_storage.h"
#include "shared/storage/youtube_proxy_config_storage.h"
#include "shared/sync/learning_sync.h"

#include "velmo_engine/app_context.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <memory>

namespace velmo {

namespace {

QCoro::Task<void> runBootstrap(engine::AppContext &context)
{
    ImportSourceCache::setSessionStartMs(QDateTime::currentMSecsSinceEpoch());
    qCInfo(lcBootstrap).noquote() << logEvent(QStringLiteral("bootstrap_start"));
    // The engine runs the shutdown hooks when it is released; after that the context is gone.
    auto alive = std::make_shared<bool>(true);
    context.addShutdownHook([alive] { *alive = false; });

    std::shared_ptr<LocalStores> stores;
    try {
        stores = LocalStores::open();
    } catch (const std::exception &error) {
        qCCritical(lcBootstrap).noquote() << QStringLiteral("bootstrap fatal init error: ") + QString::fromUtf8(error.what());
    }
    if (stores) {
        // The host ends the process at once after the window is gone: what is pending is written
        // first. The hook also keeps the stores for the engine's whole life.
        context.addShutdownHook([stores] { stores->flush(); });
        co_await SessionStorage(stores->preferences(), stores->secrets()).prepare();
        co_await YoutubeProxyConfigStorage(stores->preferences(), stores->secrets()).prepare();
        if (!*alive)
            co_return;
        // Requests carry the stored session; the learning outbox follows the signed-in user.
        auto session = std::make_shared<SessionApiSource>(SessionStorage(stores->preferences(), stores->secrets()), stores);
        ApiClientSettings apiSettings = ApiClientSettings::fromConstants();
        apiSettings.session = session;
        ApiClient::configureInstance(std::move(apiSettings));
        LearningSync::configure({&stores->boxes(), nullptr, &Clock::system(),
                                 [session] { return session->validSessionUserId(); }});
        try {
            co_await LearningSync::bindUser(UserStorage(stores->preferences()).getUserId());
            LearningSync::flush();
        } catch (const std::exception &error) {
            qCCritical(lcBootstrap).noquote() << QStringLiteral("bootstrap fatal init error: ") + QString::fromUtf8(error.what());
        }
        if (!*alive)
            co_return;
    }
    context.runApp(new PlaceholderPage);
}

} // namespace

void bootstrap(engine::AppContext &context)
{
    runBootstrap(context);
}

} // namespace velmo
