#include "core/services/font_catalog_service.h"

#include "core/services/services_log.h"

#include <exception>

namespace velmo {

namespace {

// Outside the coroutine: a logging statement inside one would put a type of this file's own
// into the coroutine's frame.
void logLoadFailure(const QString &error)
{
    qCWarning(lcFontCatalog).noquote() << QStringLiteral("Font catalog load failed: ") + error;
}

} // namespace

OnceFontCatalogService::OnceFontCatalogService(Load load)
    : m_load(std::move(load))
{}

QCoro::Task<void> OnceFontCatalogService::ensureLoaded()
{
    const std::shared_ptr<State> state = m_state;
    if (!state->started) {
        state->started = true;
        runLoad(state, m_load);
    }
    if (!state->settled)
        co_await state->done.wait();
}

QCoro::Task<void> OnceFontCatalogService::runLoad(std::shared_ptr<State> state, Load load)
{
    try {
        if (load)
            co_await load();
    } catch (const std::exception &error) {
        logLoadFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        logLoadFailure(QStringLiteral("unknown error"));
    }
    state->settled = true;
    state->done.notifyAll();
}

} // namespace velmo
