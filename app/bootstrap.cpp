#include "bootstrap.h"

#include "core/logging/log.h"
#include "features/app/placeholder_page.h"

#include "velmo_engine/app_context.h"

namespace velmo {

void bootstrap(engine::AppContext &context)
{
    qCInfo(lcBootstrap).noquote() << logEvent(QStringLiteral("bootstrap_start"));
    context.runApp(new PlaceholderPage);
}

} // namespace velmo
